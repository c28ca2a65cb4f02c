#include "features/home/presentation/HomeScreen.h"

#include "core/async/Scheduler.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/WindowWidthWatcher.h"
#include "features/assistant/presentation/NoticeLayer.h"
#include "features/shell/application/ShellController.h"
#include "features/shell/presentation/AppShell.h"
#include "features/shell/presentation/MobileShell.h"
#include "features/shell/presentation/ScreenPlaceholder.h"

#include <QVBoxLayout>

#include <utility>

namespace kivo {

HomeScreen::HomeScreen(ProviderContainer &container, Account account, QWidget *parent)
    : QWidget(parent), m_link(container), m_account(std::move(account))
{
    setObjectName(QStringLiteral("HomeScreen"));
    // Crossing the phone width rebuilds the screens: a form open then stays, with what was typed.
    setProperty(keepsFormsProperty, true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_layer = new NoticeLayer(container, m_account, nullptr, this);
    column->addWidget(m_layer);
    m_watcher = std::make_unique<WindowWidthWatcher>(this, [this] { choose(); });
}

HomeScreen::~HomeScreen() = default;

QWidget *HomeScreen::shell() const
{
    return m_layer->child();
}

void HomeScreen::showEvent(QShowEvent *event)
{
    choose();
    QWidget::showEvent(event);
}

void HomeScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    choose();
}

void HomeScreen::choose()
{
    const bool desktop = WindowWidthWatcher::windowWidth(this) >= desktopWidth;
    if (m_built && desktop == m_desktop)
        return;
    m_built = true;
    m_desktop = desktop;
    // Built inside the layer: moving a finished tree into a themed parent resolves it all again.
    QWidget *next = desktop ? static_cast<QWidget *>(new AppShell(m_link.container(), m_account, m_layer))
                            : new MobileShell(m_link.container(), m_account, m_layer);
    // The new shell watches the controller before the old one lets go of it. The old one is deleted
    // a moment after the new one's first frame, so that frame does not wait for it (or after a
    // quarter of a second, should no frame come); hidden, it neither paints nor takes input meanwhile.
    if (QWidget *old = m_layer->replaceChild(next)) {
        old->hide();
        m_retired.emplace_back(old);
        next->installEventFilter(this);
        m_sweep = Scheduler::current().after(std::chrono::milliseconds(250), this, [this] { sweep(); });
    }
}

bool HomeScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched == shell()) {
        watched->removeEventFilter(this);
        m_sweep = Scheduler::current().after(std::chrono::milliseconds(100), this, [this] { sweep(); });
    }
    return QWidget::eventFilter(watched, event);
}

void HomeScreen::sweep()
{
    for (const QPointer<QWidget> &old : std::exchange(m_retired, {}))
        delete old.data();
}

} // namespace kivo
