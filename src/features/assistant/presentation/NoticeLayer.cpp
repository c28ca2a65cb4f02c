/*
 * Draws the assistant's welcome or a single toast over the shell and keeps it in step with the
 * assistant's state. State changes enter through follow(), which picks the overlay and ends in
 * place() for the geometry; until the first-frame setup has run it only records the stage.
 * showEvent() schedules firstFrame(), which sets the in-app mode, starts the notice watcher and
 * then calls follow() with the current state. The action callbacks given to the overlays lead to
 * go(), which selects an item in the shell.
 */
#include "features/assistant/presentation/NoticeLayer.h"

#include "core/widgets/WindowWidthWatcher.h"
#include "features/assistant/application/AssistantController.h"
#include "features/assistant/application/NoticeWatcher.h"
#include "features/assistant/presentation/NoticeTargets.h"
#include "features/assistant/presentation/NoticeToast.h"
#include "features/auth/presentation/DiscardView.h"
#include "features/companion/presentation/MascotEventToast.h"
#include "features/session/application/ClientKind.h"
#include "features/shell/application/ShellController.h"
#include "features/welcome/application/WelcomeSummaryProvider.h"
#include "features/welcome/presentation/KivoWelcomeOverlay.h"

#include <algorithm>

namespace kivo {

namespace {

using namespace std::chrono_literals;

// In order of preference: go() opens the first of these that the account can see.
const QStringList &activityIds()
{
    static const QStringList ids { QStringLiteral("tasks.mine"), QStringLiteral("tasks.pending"),
        QStringLiteral("tasks.all") };
    return ids;
}

// A state without a value becomes nullopt, which is how the overlay is told that there is no
// summary to show.
std::optional<WelcomeSummary> summaryOf(const AsyncValue<WelcomeSummary> &value)
{
    return value.hasValue() ? std::optional<WelcomeSummary>(value.value()) : std::nullopt;
}

} // namespace

NoticeLayer::NoticeLayer(ProviderContainer &container, Account account, QWidget *child, QWidget *parent)
    : QWidget(parent), m_link(container), m_account(std::move(account))
{
    setObjectName(QStringLiteral("noticeLayer"));
    // There is no earlier child at this point, so the returned pointer is null and can be dropped.
    replaceChild(child);
    // The watcher lives while the layer does; it starts after the first frame.
    m_link.watch(noticeWatcherProvider, [](const std::shared_ptr<NoticeWatcher> &) { });
    m_link.watch(assistantControllerProvider, [this](const AssistantState &s) { follow(s); });
    // overlayBox() depends on the stage, so it is read here rather than left at its default until
    // the next change.
    m_stage = m_link.notifier(assistantControllerProvider)->state().stage;
    // The wide or narrow box depends on the window's width, not only on the layer's own size that
    // resizeEvent() covers.
    m_width = std::make_unique<WindowWidthWatcher>(this, [this] { place(); });
}

// Defined here because the header only forward-declares WindowWidthWatcher, and the unique_ptr
// needs the full type to delete it.
NoticeLayer::~NoticeLayer() = default;

// The old child is neither hidden nor reparented here; it stays inside the layer until the caller
// removes it. A null child leaves the layer with its overlay alone.
QWidget *NoticeLayer::replaceChild(QWidget *child)
{
    QWidget *old = m_child;
    m_child = child;
    if (child) {
        if (child->parentWidget() != this)
            child->setParent(this);
        child->setGeometry(rect());
        // setParent() hides a widget, so it has to be shown again.
        child->show();
        // Under the greeting and the toasts, which stay as they are.
        child->lower();
    }
    return old;
}

void NoticeLayer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A second showing before the timer fires must not schedule the setup twice, and after the
    // setup it is never repeated.
    if (!m_ready && !m_firstFrame.isActive())
        m_firstFrame = Scheduler::current().after(0ms, this, [this] { firstFrame(); });
}

void NoticeLayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_child)
        m_child->setGeometry(rect());
    place();
}

void NoticeLayer::firstFrame()
{
    // Hidden again before its first frame passed: the next showing sets up.
    if (!isVisible())
        return;
    const QString kind = m_link.read(clientKindProvider);
    const bool desktop = kind == QLatin1String("desktop");
    auto controller = m_link.notifier(assistantControllerProvider);
    controller->useInApp(desktop && !m_account.isPersonal() && !m_account.firstRelease);
    const bool work = !m_account.isPersonal();
    // The permission is needed in any case; a first-release account also has to be on the desktop
    // client.
    const bool messages = m_account.can(QStringLiteral("work.assigned")) && (!m_account.firstRelease || desktop);
    m_link.read(noticeWatcherProvider)->start(work, messages);
    // Set before the call below, because follow() returns early while it is false.
    m_ready = true;
    follow(controller->state());
}

void NoticeLayer::follow(const AssistantState &state)
{
    // Stored even before the setup, and ahead of place(), which takes the box width from it.
    m_stage = state.stage;
    if (!m_ready)
        return;
    if (state.stage == AssistantStage::welcome) {
        clearToast();
        showWelcome();
    } else {
        clearWelcome();
        // An empty queue, or a stage that is neither welcome nor in-app, leaves nothing over the
        // child.
        if (state.stage == AssistantStage::inApp && !state.queue.empty())
            showToast(state.queue.front());
        else
            clearToast();
    }
    place();
}

void NoticeLayer::showWelcome()
{
    // Further state changes during the welcome must not restart it.
    if (m_welcome)
        return;
    QPointer<NoticeLayer> self(this);
    m_summary.emplace(m_link.container().watch(welcomeSummaryProvider, [self](const AsyncValue<WelcomeSummary> &v) {
        // The subscription begins before the overlay exists; a value that comes earlier is skipped
        // here, since the constructor below reads the current one itself.
        if (self && self->m_welcome)
            self->m_welcome->setSummary(summaryOf(v));
    }));
    auto finished = [self] {
        if (self)
            self->m_link.notifier(assistantControllerProvider)->welcomeFinished();
    };
    m_welcome = new KivoWelcomeOverlay(m_account.displayName, Scheduler::current().now(),
        summaryOf(m_link.read(welcomeSummaryProvider)),
        [self, finished] {
            finished();
            if (self)
                self->go(activityIds());
        },
        finished, this);
    m_welcome->setObjectName(QStringLiteral("noticeLayerWelcome"));
    m_welcome->show();
    m_welcome->raise();
}

void NoticeLayer::showToast(const NoticePtr &notice)
{
    // The same notice keeps its toast, with its entrance and its time.
    if (m_toast && m_toast->notice() == notice)
        return;
    clearToast();
    m_toast = new NoticeToast(m_link.container(), notice, openFor(notice), this);
    m_toast->show();
    m_toast->raise();
}

// Both may run from inside the view's own callback: it goes once that event is over.
void NoticeLayer::clearWelcome()
{
    // The subscription only feeds the welcome, so it ends with it.
    m_summary.reset();
    discard(m_welcome);
}

void NoticeLayer::clearToast()
{
    discard(m_toast);
}

QRect NoticeLayer::overlayBox() const
{
    const int w = width();
    const int h = height();
    if (WindowWidthWatcher::windowWidth(this) >= wideWindow) {
        const int boxWidth = m_stage == AssistantStage::welcome ? welcomeWidth : toastWidth;
        // QRect's corners are inclusive, hence the -1. In a wide window with a 1000 x 700 layer a
        // toast gets x 628 to 983, which is 356 px wide, and y 0 to 683, leaving 16 px free at the
        // right and below.
        return QRect(QPoint(w - edge - boxWidth, 0), QPoint(w - edge - 1, h - edge - 1));
    }
    return QRect(QPoint(edge, 0), QPoint(w - edge - 1, h - narrowBottom - 1));
}

void NoticeLayer::place()
{
    const QRect box = overlayBox();
    if (m_welcome) {
        // In a 400 px wide layer the narrow box is 368 px wide, so the welcome shrinks from 428 to
        // 368.
        const QSize size(std::min(welcomeWidth, box.width()), std::min(welcomeHeight, box.height()));
        m_welcome->setGeometry(QRect(QPoint(box.right() - size.width() + 1, box.bottom() - size.height() + 1), size));
    }
    if (m_toast) {
        // The card's shadow lies in the toast's own margin: the card itself fills the box's width.
        const int shadow = std::max(0, (m_toast->maximumWidth() - MascotEventToast::maxCardWidth) / 2);
        // The toast may reach past the box by the shadow on each side. With a shadow of 12, a 368
        // px box allows a toast of 392 px, if its maximum width permits, and the card inside is
        // 368 px again.
        const int width = std::min(box.width() + 2 * shadow, m_toast->maximumWidth());
        const int height = std::min(m_toast->heightForWidth(width), box.height() + 2 * shadow);
        m_toast->setGeometry(QRect(QPoint(box.right() + shadow - width + 1, box.bottom() + shadow - height + 1),
            QSize(width, height)));
    }
}

std::function<void()> NoticeLayer::openFor(const NoticePtr &notice)
{
    // Without an item the account can see, the toast gets an empty function instead of an action
    // that would lead nowhere.
    const QStringList &ids = noticeTargetIds(notice->event);
    if (ids.isEmpty() || !shellTarget(m_account, ids))
        return nullptr;
    QPointer<NoticeLayer> self(this);
    return [self, ids] {
        if (self)
            self->go(ids);
    };
}

// The target is looked up again at the time of the call; if none is visible, nothing happens.
void NoticeLayer::go(const QStringList &ids)
{
    if (const auto target = shellTarget(m_account, ids))
        m_link.notifier(shellControllerProvider)->selectItem(target->section, *target->item);
}

} // namespace kivo
