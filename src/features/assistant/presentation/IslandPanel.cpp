#include "features/assistant/presentation/IslandPanel.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace kivo {

// Stand-in until the island look lands: the account's name, "KIVO completo", and close() that
// calls onClose on the next turn.
struct IslandPanel::Private
{
    std::function<void()> onClose;
    bool closing = false;
};

IslandPanel::IslandPanel(ProviderContainer &container, Account account, std::function<void()> onOpenFull,
    std::function<void()> onClose, QWidget *parent)
    : QWidget(parent), d(std::make_unique<Private>())
{
    Q_UNUSED(container);
    d->onClose = std::move(onClose);
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(account.displayName, this));
    auto *full = new QPushButton(QStringLiteral("KIVO completo"), this);
    full->setObjectName(QStringLiteral("islandPanelOpenFull"));
    connect(full, &QPushButton::clicked, this, [fn = std::move(onOpenFull)] {
        if (fn)
            fn();
    });
    layout->addWidget(full);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { close(); });
}

IslandPanel::~IslandPanel() = default;

void IslandPanel::close()
{
    if (d->closing)
        return;
    d->closing = true;
    QTimer::singleShot(0, this, [this] {
        if (auto fn = std::exchange(d->onClose, nullptr))
            fn();
    });
}

bool IslandPanel::isClosing() const
{
    return d->closing;
}

} // namespace kivo
