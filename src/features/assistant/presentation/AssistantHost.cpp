/*
 * Turns the assistant controller's state into one child view and one native window placement. A
 * state change swaps the view at once through follow and rebuild, while a move of the window waits
 * for a zero-delay timer and place. The window service, tray icon and runner listener start later,
 * in startUp, and servicesOwner decides which host may stop the first two. User actions go back to
 * the controller through callbacks that first check a QPointer or weak_ptr, and the state change
 * they cause returns through the listener.
 */
#include "features/assistant/presentation/AssistantHost.h"

#include "core/async/FrameDriver.h"
#include "core/async/Launch.h"
#include "core/async/Scheduler.h"
#include "core/platform/ImagePickerFlag.h"
#include "core/platform/TrayService.h"
#include "core/window/RunnerChannel.h"
#include "core/window/WindowSizer.h"
#include "features/assistant/application/AssistantController.h"
#include "features/assistant/application/AssistantWindow.h"
#include "features/assistant/application/NoticeWatcher.h"
#include "features/assistant/presentation/CompactPanel.h"
#include "features/assistant/presentation/IslandGreeting.h"
#include "features/assistant/presentation/IslandNotice.h"
#include "features/assistant/presentation/IslandPanel.h"
#include "features/assistant/presentation/NoticeTargets.h"
#include "features/assistant/presentation/NoticeToast.h"
#include "features/auth/presentation/DiscardView.h"
#include "features/shell/application/ShellController.h"
#include "features/welcome/application/WelcomeSummaryProvider.h"
#include "features/welcome/presentation/KivoWelcomeOverlay.h"

#include <QPointer>
#include <QScopedValueRollback>
#include <QResizeEvent>

#include <optional>
#include <vector>

namespace kivo {

using namespace std::chrono_literals;

namespace {

// A function-local static exists from its first use, whatever the order of static initialisation.
// It stays empty until installFullWindow runs, and build tests for that.
AssistantHost::FullWindow &fullWindowFactory()
{
    static AssistantHost::FullWindow build;
    return build;
}

// The host that holds the icon and the window listener now. A host built for another account may
// start before the one it replaces is gone; the one going away then leaves both to its successor.
QPointer<AssistantHost> &servicesOwner()
{
    // The QPointer turns null by itself once the host is destroyed, so the slot cannot keep a
    // dangling pointer.
    static QPointer<AssistantHost> owner;
    return owner;
}

// Space around the compact look's toast inside its window.
constexpr int toastInset = 8;

// The window sizes of each look.
constexpr QSize islandCard(440, 132);
constexpr QSize islandPanel(560, 640);
constexpr QSize welcomeCard(428, 216);
constexpr QSize noticeToast(380, 150);

// A state change moves the window only when it opens or leaves the full window, or changes stage.
bool placementAsked(const AssistantState &previous, const AssistantState &next)
{
    // With the full window open, a change of stage underneath, such as welcome to notice, returns
    // false and the window stays put. Leaving the full window places again even if the stage is
    // the same as before.
    if (next.fullWindow)
        return !previous.fullWindow;
    return previous.fullWindow || previous.stage != next.stage;
}

// Whether the island panel has a tab for a notice of this kind.
bool panelShows(const Account &account, MascotEvent event)
{
    // followNotice uses the answer to choose between the panel and the full window. The kinds that
    // break out have no tab here, so following them leads to the full window.
    switch (event) {
    case MascotEvent::message:
        return account.can(QStringLiteral("work.assigned"));
    case MascotEvent::meeting:
    case MascotEvent::reminder:
        return account.sections.contains(QStringLiteral("calendar"));
    case MascotEvent::task:
    case MascotEvent::warning:
    case MascotEvent::success:
        break;
    }
    return false;
}

} // namespace

struct AssistantHost::Private
{
    // Members are initialised in the order of their declaration, so account must stay declared
    // before island, which reads the member and not the moved-from parameter.
    Private(AssistantHost *host, ProviderContainer &container, Account a)
        : q(host), link(container), account(std::move(a)), island(account.firstRelease)
    { }

    void startUp();
    void askPlacement(const AssistantState &state);
    void place(const AssistantState &state);
    void follow(const AssistantState &state);
    void followSummary(bool watch);
    void rebuild(const AssistantState &state);
    QWidget *build(Content kind, const NoticePtr &notice);
    void layOut();
    void togglePanel();
    void focusLost();
    void closeRequested();
    void followNotice(const NoticePtr &notice);
    void showFullWindow();
    void closePanel();

    std::weak_ptr<AssistantController> weakController() const { return controller; }
    const AssistantState &state() const { return controller->state(); }

    AssistantHost *q;
    ContainerLink link;
    Account account;
    const bool island;
    std::shared_ptr<AssistantController> controller;
    std::shared_ptr<AssistantWindow> window;
    std::shared_ptr<TrayService> tray;
    std::optional<Subscription> summary;
    std::optional<Subscription> shellHeld;
    TimerHandle startTimer;
    TimerHandle shellMove;
    std::vector<TimerHandle> placements;
    bool started = false;
    bool placing = false; // our own hide deactivates the window: not the user's loss of focus
    quint64 runnerHandler = 0;
    // Set when the window loses the focus while the panel is open.
    std::optional<std::chrono::milliseconds> lastFocusLoss;

    Content kind = Content::none;
    NoticePtr shownNotice;
    // The view is also a child widget and can be deleted elsewhere; rebuild takes a null here as a
    // reason to build the same kind again.
    QPointer<QWidget> content;
    // The island panel, through which the host closes it with its animation.
    QPointer<IslandPanel> panel;
};

AssistantHost::AssistantHost(ProviderContainer &container, Account account, QWidget *parent)
    : QWidget(parent), d(std::make_unique<Private>(this, container, std::move(account)))
{
    setObjectName(QStringLiteral("AssistantHost"));
    // Cards, pills and panels draw their own shapes on a window without background.
    setAutoFillBackground(false);
    setAttribute(Qt::WA_NoSystemBackground);

    // Watching keeps the controller and the watcher alive while the host is up.
    d->link.watch(noticeWatcherProvider, [](const std::shared_ptr<NoticeWatcher> &) { });
    d->link.listen(assistantControllerProvider,
        [this](const AssistantState &previous, const AssistantState &next) {
            // The placement is only queued, so follow has already changed the view for this state
            // by the time the window moves.
            if (placementAsked(previous, next))
                d->askPlacement(next);
            d->follow(next);
        });
    d->controller = d->link.notifier(assistantControllerProvider);
    // The first view comes from the current state without waiting for a change. The controller
    // must be set before this, because state() reads through it.
    d->follow(d->state());
    d->startTimer = Scheduler::current().after(0ms, this, [this] { d->startUp(); });
}

// The view is deleted explicitly because the QWidget base destructor, which deletes the remaining
// children, runs after d is gone, and the view's callbacks reach into d.
AssistantHost::~AssistantHost()
{
    // The views go first, while everything their callbacks reach still exists.
    delete d->content.data();
    d->placements.clear();
    d->shellMove.cancel();
    // A host destroyed before startUp has no tray and no runner handler, so there is nothing to
    // stop. The runner handler belongs to this host and is stopped in either case; the tray and
    // the window are left alone when a newer host has become the owner.
    if (d->started) {
        RunnerChannel::stop(d->runnerHandler);
        if (servicesOwner() == this) {
            d->tray->stop();
            d->window->stop();
            servicesOwner() = nullptr;
        }
    }
}

void AssistantHost::installFullWindow(FullWindow build)
{
    fullWindowFactory() = std::move(build);
}

const Account &AssistantHost::account() const
{
    return d->account;
}

bool AssistantHost::isIsland() const
{
    return d->island;
}

bool AssistantHost::started() const
{
    return d->started;
}

AssistantHost::Content AssistantHost::contentKind() const
{
    return d->kind;
}

QWidget *AssistantHost::content() const
{
    return d->content;
}

void AssistantHost::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    d->layOut();
}

void AssistantHost::Private::startUp()
{
    started = true;
    window = link.read(assistantWindowProvider);
    tray = link.read(trayServiceProvider);
    // A second start of the icon changes nothing: the menu of the host before goes first.
    if (servicesOwner() && servicesOwner() != q)
        tray->stop();
    // From here on the destructor of the previous host finds another owner and leaves the tray and
    // the window running for this one.
    servicesOwner() = q;
    QPointer<AssistantHost> self(q);
    window->start(
        [self] {
            if (self)
                self->d->focusLost();
        },
        [self] {
            if (self)
                self->d->closeRequested();
        });

    auto weak = weakController();
    // Shared by the runner channel and the tray icon. In the island look it toggles the panel; in
    // the compact look it asks for the compact panel each time and never closes it.
    std::function<void()> open;
    if (island) {
        open = [self] {
            if (self)
                self->d->togglePanel();
        };
    } else {
        open = [weak] {
            if (auto c = weak.lock())
                c->openCompact();
        };
    }
    runnerHandler = RunnerChannel::listen(open);

    TrayActions actions;
    actions.open = open;
    // Makes one menu callback per tab. The settings entry passes nullopt, which opens the compact
    // panel without naming a tab.
    auto openAt = [weak](std::optional<AssistantTab> tab) {
        return [weak, tab] {
            if (auto c = weak.lock())
                c->openCompact(tab);
        };
    };
    if (island) {
        actions.openFull = [weak] {
            if (auto c = weak.lock())
                c->openFull();
        };
    } else {
        actions.myTasks = openAt(AssistantTab::tasks);
        actions.myMeetings = openAt(AssistantTab::meetings);
        actions.settings = openAt(std::nullopt);
    }
    actions.setMuted = [weak](bool muted) {
        if (auto c = weak.lock())
            c->setMuted(muted);
    };
    // This is the value at start-up; later changes made from the menu go through setMuted to the
    // controller.
    actions.muted = state().muted;
    std::weak_ptr<AssistantWindow> weakWindow = window;
    actions.quit = [weakWindow] {
        if (auto w = weakWindow.lock())
            w->quit();
    };
    tray->start(std::move(actions));

    // The listener asks for placements on changes, so the state the host starts in has to be
    // placed explicitly.
    askPlacement(state());
    controller->playSound(KivoSound::greeting);
    if (island)
        controller->enableLaunchOnce();
    link.read(noticeWatcherProvider)->start(!account.isPersonal(), account.can(QStringLiteral("work.assigned")));
}

void AssistantHost::Private::askPlacement(const AssistantState &state)
{
    std::erase_if(placements, [](const TimerHandle &h) { return !h.isActive(); });
    // The state is copied into the callback, so each placement applies the state that asked for it
    // and not whatever is current when the timer fires. Requests are not merged: two stage changes
    // in one turn queue two placements.
    placements.push_back(Scheduler::current().after(0ms, q, [this, state] { place(state); }));
}

void AssistantHost::Private::place(const AssistantState &state)
{
    // A state change can queue a placement before startUp has run, so the window service is
    // fetched here if it is still missing.
    if (!window)
        window = link.read(assistantWindowProvider);
    // The rollback clears placing on every way out, including the early return for the full
    // window. While it is set, focusLost ignores the loss of focus that our own move or hide
    // causes.
    const QScopedValueRollback guard(placing, true);
    if (state.fullWindow) {
        showFullWindow();
        return;
    }
    switch (state.stage) {
    case AssistantStage::welcome:
        window->showFloating(island ? islandCard : welcomeCard);
        break;
    case AssistantStage::notice:
        window->showFloating(island ? islandCard : noticeToast);
        break;
    case AssistantStage::compact:
        if (island)
            window->showPanel(islandPanel);
        else
            window->showCompact();
        break;
    case AssistantStage::hidden:
    case AssistantStage::inApp:
        window->hide();
        break;
    }
}

// togglePanel also calls this directly when the state already says full window, because no state
// change would follow there to queue a placement.
void AssistantHost::Private::showFullWindow()
{
    auto sizer = link.read(windowSizerProvider);
    launch([sizer] { return sizer->apply(WindowLayout::workspace); });
}

void AssistantHost::Private::follow(const AssistantState &state)
{
    // The summary is watched before rebuild runs, so the provider already has a subscriber when
    // build reads its value for the welcome card.
    followSummary(!state.fullWindow);
    rebuild(state);
}

void AssistantHost::Private::followSummary(bool watch)
{
    if (!watch) {
        summary.reset();
        return;
    }
    if (summary)
        return;
    // The callback checks what is shown at the time of the call, since the value may arrive after
    // another view has taken the slot. A value that is loading or has failed resets the card's
    // summary to nullopt.
    summary.emplace(link.container().watch(welcomeSummaryProvider, [this](const AsyncValue<WelcomeSummary> &v) {
        if (auto *overlay = qobject_cast<KivoWelcomeOverlay *>(content.data()); overlay && kind == Content::welcome)
            overlay->setSummary(v.hasValue() ? std::optional(v.value()) : std::nullopt);
    }));
}

void AssistantHost::Private::rebuild(const AssistantState &state)
{
    Content next = Content::none;
    NoticePtr notice;
    if (state.fullWindow && island) {
        next = Content::fullWindow;
    } else {
        switch (state.stage) {
        case AssistantStage::welcome:
            next = island ? Content::greeting : Content::welcome;
            break;
        case AssistantStage::compact:
            next = island ? Content::islandPanel : Content::compactPanel;
            break;
        case AssistantStage::notice:
            // An empty queue leaves next at none, which also keeps front() from being called on an
            // empty container.
            if (!state.queue.empty()) {
                next = island ? Content::islandNotice : Content::toast;
                notice = state.queue.front();
            }
            break;
        case AssistantStage::hidden:
        case AssistantStage::inApp:
            break;
        }
    }
    // The same kind for the same notice keeps its view: a panel is never reset by a rebuild.
    if (next == kind && notice == shownNotice && (content || next == Content::none))
        return;
    // The old view may be the one whose callback brought us here: it goes after the event.
    QPointer<QWidget> old = content;
    discard(old);
    content = nullptr;
    panel = nullptr;
    // The kind has to be set before layOut below, which reads it to decide on the toast's inset.
    kind = next;
    shownNotice = notice;
    if (next == Content::none)
        return;
    content = build(next, notice);
    if (!content)
        return;
    layOut();
    // Qt keeps a child hidden when it is added to a parent that is already visible, so it must be
    // shown here. layOut comes first because no resize of the host need follow to give the view
    // its size.
    content->show();
}

// rebuild passes a notice for islandNotice and toast and a null one for the other kinds, so only
// those two branches may dereference it. Each view gets the host as its parent.
QWidget *AssistantHost::Private::build(Content next, const NoticePtr &notice)
{
    ProviderContainer &container = link.container();
    auto weak = weakController();
    const QDateTime now = Scheduler::current().now();
    switch (next) {
    case Content::none:
        return nullptr;
    case Content::fullWindow:
        if (const auto &factory = fullWindowFactory())
            return factory(container, account, q);
        return new QWidget(q);
    case Content::greeting:
        return new IslandGreeting(account.displayName, now, [weak] {
            if (auto c = weak.lock())
                c->welcomeFinished();
        }, q);
    case Content::welcome: {
        // This is just the starting value; later ones reach the same card through followSummary,
        // without a rebuild.
        const auto value = link.read(welcomeSummaryProvider);
        return new KivoWelcomeOverlay(account.displayName, now,
            value.hasValue() ? std::optional(value.value()) : std::nullopt,
            [weak] {
                if (auto c = weak.lock())
                    c->openCompact();
            },
            [weak] {
                if (auto c = weak.lock())
                    c->welcomeFinished();
            },
            q);
    }
    case Content::islandPanel: {
        auto *view = new IslandPanel(container, account,
            [weak] {
                if (auto c = weak.lock())
                    c->openFull();
            },
            [weak] {
                if (auto c = weak.lock())
                    c->hide();
            },
            q);
        panel = view;
        return view;
    }
    case Content::compactPanel:
        return new CompactPanel(container, account, q);
    case Content::islandNotice: {
        QPointer<AssistantHost> self(q);
        std::function<void()> snooze;
        // A notice without a serverId gets an empty snooze function.
        if (notice->serverId) {
            snooze = [weak, notice] {
                if (auto c = weak.lock())
                    c->snoozeNotice(notice);
            };
        }
        return new IslandNotice(
            notice,
            [weak] {
                if (auto c = weak.lock())
                    c->noticeFinished();
            },
            [weak, notice] {
                if (auto c = weak.lock())
                    c->closeNotice(notice);
            },
            [self, notice] {
                if (self)
                    self->d->followNotice(notice);
            },
            std::move(snooze), q);
    }
    case Content::toast: {
        const AssistantTab tab = tabFor(notice->event);
        return new NoticeToast(container, notice, [weak, tab] {
            if (auto c = weak.lock())
                c->openCompact(tab);
        }, q);
    }
    }
    return nullptr;
}

void AssistantHost::Private::layOut()
{
    if (!content)
        return;
    // Runs on each resize and after each rebuild. For a toast, an area of 380 by 150 leaves 364 by
    // 134 after 8 pixels on every side; other views fill the area.
    const QRect area = q->rect();
    content->setGeometry(
        kind == Content::toast ? area.adjusted(toastInset, toastInset, -toastInset, -toastInset) : area);
}

void AssistantHost::Private::closePanel()
{
    // The pointer is null in the compact look, so a loss of focus there closes nothing. The
    // isClosing check keeps a second request from restarting a close that is under way.
    if (panel && !panel->isClosing())
        panel->close();
}

// The stage is tested before the time. If the panel is still closing, the stage is compact and
// closePanel does nothing more. Once it is hidden, a click 120 ms after the focus loss is under
// the 400 ms guard and is swallowed, while one after 500 ms opens the panel again.
void AssistantHost::Private::togglePanel()
{
    const AssistantState &s = state();
    if (s.fullWindow) {
        showFullWindow();
        return;
    }
    if (s.stage == AssistantStage::compact) {
        closePanel();
        return;
    }
    // A click on the icon while the panel was open closed it through the focus loss just before.
    if (lastFocusLoss && Scheduler::current().monotonic() - *lastFocusLoss < toggleGuard)
        return;
    controller->openCompact();
}

void AssistantHost::Private::focusLost()
{
    // The image dialog of a panel takes the focus without closing it.
    if (placing || state().stage != AssistantStage::compact || imagePickerOpen())
        return;
    // Noted before closing, because togglePanel measures its guard from this moment.
    lastFocusLoss = Scheduler::current().monotonic();
    closePanel();
}

void AssistantHost::Private::closeRequested()
{
    if (state().fullWindow)
        controller->closeFull();
    else
        controller->hide();
}

// The notice is a reference to the copy held by the view's callback, and it is still read after
// closeNotice has changed the state. The view must therefore outlive this call, which is why
// rebuild discards the old one only after the event.
void AssistantHost::Private::followNotice(const NoticePtr &notice)
{
    const AssistantTab tab = tabFor(notice->event);
    const bool inPanel = panelShows(account, notice->event);
    controller->closeNotice(notice);
    if (inPanel) {
        controller->openCompact(tab);
        return;
    }
    controller->openFull();
    // Without a target the full window still opens, just with no item selected.
    const auto target = shellTarget(account, noticeTargetIds(notice->event));
    if (!target)
        return;
    // Held until the move, so that the selection outlives a shell that is not built yet.
    shellHeld.emplace(link.container().watch(shellControllerProvider, [](const ShellState &) { }));
    const ShellSection section = target->section;
    // The pointer is dereferenced one frame interval later, so it must point to an item that
    // outlives this call and the local target.
    const ShellItem *item = target->item;
    // The callback holds this, so the destructor cancels the timer. Following another notice
    // before it fires replaces both the subscription and the pending move.
    shellMove = Scheduler::current().after(FrameDriver::interval, q, [this, section, item] {
        link.notifier(shellControllerProvider)->selectItem(section, *item);
        shellHeld.reset();
    });
}

} // namespace kivo
