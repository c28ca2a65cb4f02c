// The floating assistant's host on the real floating window over the fake native window.
#include "AssistantHostFixture.h"

#include "core/platform/ImagePickerFlag.h"
#include "features/assistant/presentation/IslandGreeting.h"
#include "features/assistant/presentation/IslandNotice.h"
#include "features/assistant/presentation/IslandPanel.h"
#include "features/assistant/presentation/CompactPanel.h"
#include "features/assistant/presentation/NoticeToast.h"
#include "features/companion/presentation/MascotEventToast.h"
#include "features/welcome/presentation/KivoWelcomeOverlay.h"

#include <QTest>

using namespace kivo;
using namespace kivo::test;

namespace {

using Content = AssistantHost::Content;

// Where the window sits and how it was shown.
struct Placement
{
    // In desktop pixels of the fake 1920 x 1080 work area, and compared whole, so a window one
    // pixel off fails its row.
    QRect bounds;
    bool onTop;
    // Whether the placement itself took the focus. The test clears the fake window's flag after
    // start-up, so true can come only from what the row did.
    bool focused;
};

// Checks the start at two moments: when the tray starts, and when the whole turn has run. Each
// moment is written as one line of text with every service's state, so a step that moves before or
// after the tray changes a digit in that line.
TEST_F(HostTest, StartsOnTheTurnAfterItIsPutUpInOrder)
{
    struct Row
    {
        const char *name;
        bool island;
        QSet<QString> permissions;
        QString space;
        // Expected both for the start at login entry and for the state's launchOffered; of these
        // rows, just the island one has it on.
        bool launchSwitched;
        // Whether the watcher should follow work; the personal space turns it off even though that
        // account holds work.assigned.
        bool work;
        // Whether the watcher should follow messages. It goes with the work.assigned permission
        // here: the row without permissions expects false, while the personal row, which has the
        // permission, expects true.
        bool messages;
    };
    const Row rows[] = {
        { "island", true, { QStringLiteral("work.assigned") }, QStringLiteral("company"), true, true, true },
        { "compact", false, { QStringLiteral("work.assigned") }, QStringLiteral("company"), false, true, true },
        { "compact without messages", false, {}, QStringLiteral("company"), false, true, false },
        { "personal", false, { QStringLiteral("work.assigned") }, QStringLiteral("personal"), false, false, true },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Tears down the previous row first, and that clears the old tray's onEvent. The recorder
        // refers to the order list of one pass of the loop, so it must not be called once that
        // pass has ended.
        fresh();
        QStringList order;
        // Each arg() fills the lowest numbered place still open, so the values go in by number and
        // not by position: the sixth one, visible, lands in shown=%6 near the front of the text.
        // Flags come out as 0 or 1.
        const auto look = [&](const QString &what) {
            order << QStringLiteral("%1 shown=%6 listening=%2 runner=%3 sounds=%4 launch=%5")
                         .arg(what)
                         .arg(native->listeners.size())
                         .arg(RunnerChannel::isListening())
                         .arg(sounds->played.size())
                         .arg(launchEntry->enabled)
                         .arg(native->visible);
        };
        // Has to be set after fresh(), which makes a new tray, and before the host starts, or the
        // tray's start would go unrecorded.
        tray->onEvent = look;
        // make() and not started(): the host is on screen but the scheduler has not moved, so the
        // checks below see the state before any service is touched.
        make(hostAccount(row.island, { QStringLiteral("home") }, row.permissions, row.space));
        EXPECT_FALSE(host->started());
        EXPECT_TRUE(native->calls.isEmpty());
        EXPECT_EQ(tray->starts, 0);
        EXPECT_TRUE(sounds->played.empty());

        // The scheduler alone is advanced, without turn()'s event draining, so the start and the
        // first placement are shown to need nothing but zero-delay timers.
        scheduler.advance(0ms);
        // Called by hand to add the second entry. Against the tray's entry, shown, sounds and
        // launch may have changed here, which proves that those steps ran after the tray.
        look(QStringLiteral("after"));
        // Window, runner, tray, then the sound and start at login; the placement comes after them.
        EXPECT_EQ(order,
            (QStringList { QStringLiteral("tray start shown=0 listening=1 runner=1 sounds=0 launch=0"),
                QStringLiteral("after shown=1 listening=1 runner=1 sounds=1 launch=%1").arg(row.launchSwitched) }));
        // One greeting sound for each look: the whole list is compared, so a second sound would
        // fail too.
        EXPECT_EQ(sounds->played, (std::vector<KivoSound> { KivoSound::greeting }));
        auto watcher = container->read(noticeWatcherProvider);
        EXPECT_TRUE(watcher->running());
        EXPECT_EQ(watcher->work(), row.work);
        EXPECT_EQ(watcher->messages(), row.messages);
        EXPECT_EQ(now().launchOffered, row.launchSwitched);

        turn();
        EXPECT_TRUE(native->visible);
        // The first check runs at once.
        EXPECT_TRUE(spinUntil([&] { return server.requestCount() > 0; }));
    }
}

// Showing the host leaves its start waiting for the next turn. Deleting it in between must drop
// that start, or the callback would run on a deleted host.
TEST_F(HostTest, AHostGoneBeforeItsTurnStartsNothing)
{
    make(hostAccount(true));
    host.reset();
    turn();
    EXPECT_TRUE(native->calls.isEmpty());
    EXPECT_EQ(tray->starts, 0);
    EXPECT_FALSE(RunnerChannel::isListening());
    EXPECT_TRUE(sounds->played.empty());
}

// An action left empty is how a menu entry is absent, so the test asks each std::function whether
// it holds anything, then calls those that differ between the looks.
TEST_F(HostTest, EachLookHasItsTrayMenu)
{
    for (bool island : { true, false }) {
        SCOPED_TRACE(island ? "island" : "compact");
        // The value is written inside prepare because fresh() replaces the preferences store: set
        // earlier, it would go to the old one; set later, the container would already be built.
        fresh([this] { preferences->value.muted = true; });
        started(hostAccount(island));
        ASSERT_TRUE(tray->actions);
        // Refers into the tray's optional, which RecordingTray::stop() empties, so it is good just
        // while this row's host is running.
        const TrayActions &a = *tray->actions;
        EXPECT_TRUE(a.open && a.setMuted && a.quit);
        EXPECT_EQ(bool(a.openFull), island);
        EXPECT_EQ(bool(a.myTasks), !island);
        EXPECT_EQ(bool(a.myMeetings), !island);
        EXPECT_EQ(bool(a.settings), !island);
        EXPECT_TRUE(a.muted) << "the mute of the state at start-up";
        // The result is read from the assistant's state and not from a.muted, which is the value
        // handed over when the tray started.
        a.setMuted(false);
        EXPECT_FALSE(now().muted);
        if (island) {
            a.openFull();
            EXPECT_TRUE(now().fullWindow);
        } else {
            // No turn is needed before the checks: the action changes the state at once, and just
            // the window's placement waits for the loop.
            a.myMeetings();
            EXPECT_EQ(now().stage, AssistantStage::compact);
            EXPECT_EQ(now().tab, AssistantTab::meetings);
            a.myTasks();
            EXPECT_EQ(now().tab, AssistantTab::tasks);
        }
    }
}

// Every stage of each look, reached from the running host, and the window it gives.
TEST_F(HostTest, PlacesTheWindowForEachLookAndStage)
{
    struct Row
    {
        // Shown by SCOPED_TRACE when a check fails, as the rows share the same lines of code.
        const char *name;
        bool island;
        // Takes the test itself, so the step can use its public assistant() and raise() on the
        // world that fresh() has just made for the row.
        std::function<void(HostTest &)> reach;
        std::optional<Placement> placement; // none: hidden
        Content content;
    };
    // Nothing to do: a started host is already greeting.
    const auto welcome = [](HostTest &) {};
    // The welcome has to end first, since a notice raised during it waits in the queue and the
    // greeting would still be on screen.
    const auto notice = [](HostTest &t) {
        t.assistant()->welcomeFinished();
        t.raise(MascotEvent::task);
    };
    // Opens straight from the welcome, without finishing it, so the panel is also shown to take
    // the greeting's place.
    const auto panel = [](HostTest &t) { t.assistant()->openCompact(); };
    const auto hidden = [](HostTest &t) { t.assistant()->welcomeFinished(); };
    const auto full = [](HostTest &t) { t.assistant()->openFull(); };
    // All but the full window keep 8 pixels from the work area's right and bottom edges: the
    // island panel ends at 1352 + 560 = 1912 and 432 + 640 = 1072. The full window is centred:
    // (1920 - 1200) / 2 = 360 and (1080 - 800) / 2 = 140. A new size must move its left and top by
    // the same rule. Cards stay on top and leave the focus alone; the panels and the full window
    // differ in both.
    const Row rows[] = {
        { "island welcome", true, welcome, Placement { { 1472, 940, 440, 132 }, true, false }, Content::greeting },
        { "island notice", true, notice, Placement { { 1472, 940, 440, 132 }, true, false }, Content::islandNotice },
        { "island panel", true, panel, Placement { { 1352, 432, 560, 640 }, true, true }, Content::islandPanel },
        { "island hidden", true, hidden, std::nullopt, Content::none },
        { "island full window", true, full, Placement { { 360, 140, 1200, 800 }, false, false }, Content::fullWindow },
        { "compact welcome", false, welcome, Placement { { 1484, 856, 428, 216 }, true, false }, Content::welcome },
        { "compact notice", false, notice, Placement { { 1532, 922, 380, 150 }, true, false }, Content::toast },
        { "compact panel", false, panel, Placement { { 1482, 452, 430, 620 }, false, true }, Content::compactPanel },
        { "compact hidden", false, hidden, std::nullopt, Content::none },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        fresh();
        started(hostAccount(row.island));
        // Start-up may have left the flag set; cleared here, it tells whether this row's own
        // placement asked for the focus.
        native->focused = false;
        row.reach(*this);
        turn();
        EXPECT_EQ(host->contentKind(), row.content);
        // A hidden window keeps whatever bounds it had last, so there is nothing more to compare.
        if (!row.placement) {
            EXPECT_FALSE(native->visible);
            continue;
        }
        EXPECT_TRUE(native->visible);
        EXPECT_EQ(native->rect, row.placement->bounds);
        EXPECT_EQ(native->onTop, row.placement->onTop);
        EXPECT_EQ(native->focused, row.placement->focused);
    }
}

TEST_F(HostTest, TheToastSitsEightPixelsInside)
{
    // The host gets the toast window's own size, 380 x 150, so the margins can be read off: 380 -
    // 2 x 8 = 364 and 150 - 2 x 8 = 134.
    make(hostAccount(false), QSize(380, 150));
    turn();
    assistant()->welcomeFinished();
    raise(MascotEvent::message);
    turn();
    auto *toast = shown<NoticeToast>();
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->geometry(), QRect(8, 8, 364, 134));
}

// Only a change of stage, or into or out of the full window, moves the window.
TEST_F(HostTest, QueueTabAndHistoryChangesMoveNothing)
{
    struct Row
    {
        const char *name;
        std::function<void(HostTest &)> change;
    };
    // Each row changes the assistant's state without changing its stage. The second notice joins
    // the queue behind the first, which stays the one shown.
    const Row rows[] = {
        { "a second notice", [](HostTest &t) { t.raise(MascotEvent::meeting); } },
        { "the tab", [](HostTest &t) { t.assistant()->selectTab(AssistantTab::messages); } },
        { "the mute", [](HostTest &t) { t.assistant()->setMuted(true); } },
        { "the sounds", [](HostTest &t) { t.assistant()->setSoundsEnabled(false); } },
        { "a silenced sound", [](HostTest &t) { t.assistant()->setSoundSilenced(KivoSound::task, true); } },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        fresh();
        started(hostAccount(true));
        assistant()->welcomeFinished();
        const NoticePtr first = raise(MascotEvent::task);
        turn();
        // Kept to compare by address: a card built again would look the same but start its
        // entrance over.
        QWidget *card = host->content();
        // Drops the calls of the start and of the first notice, so whatever is in the list
        // afterwards comes from the row's change.
        native->calls.clear();
        row.change(*this);
        turn();
        EXPECT_TRUE(native->calls.isEmpty()) << native->calls.join(", ").toStdString();
        EXPECT_EQ(host->content(), card) << "the card stays";
        EXPECT_EQ(shown<IslandNotice>()->notice(), first);
    }
}

// Several stage changes are made within one turn. They are neither applied at once nor merged into
// the last: each gets its own placement, in the order made.
TEST_F(HostTest, PlacementsWaitForTheTurnAndRunInOrder)
{
    started(hostAccount(true));
    native->calls.clear();
    assistant()->openCompact();
    assistant()->hide();
    assistant()->openCompact();
    assistant()->welcomeFinished();
    raise(MascotEvent::task);
    EXPECT_TRUE(native->calls.isEmpty()) << "nothing before the loop turns";
    turn();
    QStringList shows;
    // Keeps the calls that move, show or hide the window; the rest say nothing about the order
    // being checked.
    for (const QString &c : native->calls)
        if (c == "show" || c == "showInactive" || c == "hide" || c.startsWith("setBounds"))
            shows << c;
    // One group for each stage passed through: panel, hidden, panel, hidden, notice. The panel's
    // show takes the focus, while the notice's showInactive leaves it where the user is working.
    EXPECT_EQ(shows,
        (QStringList { "setBounds 1352,432 560x640", "show", "hide", "setBounds 1352,432 560x640", "show", "hide",
            "setBounds 1472,940 440x132", "showInactive" }));
    EXPECT_EQ(native->rect, QRect(1472, 940, 440, 132)) << "the last wins";

    // None once the host is gone.
    assistant()->openCompact();
    // The placement asked for just above is still waiting when the host goes. The calls are
    // cleared after the deletion, so what going away does to the window itself is not counted.
    host.reset();
    native->calls.clear();
    turn();
    EXPECT_TRUE(native->calls.isEmpty());
}

// The fresh sign-in flag makes the panel the first thing placed; the greeting is then heard but
// its card gets no window.
TEST_F(HostTest, AFreshSignInOpensThePanelFirstAndStillGreets)
{
    for (bool island : { true, false }) {
        SCOPED_TRACE(island ? "island" : "compact");
        // Set on the new flag object before the container is made, so the host finds it at its
        // start.
        fresh([this] { freshSignIn->set(true); });
        started(hostAccount(island));
        QStringList bounds;
        for (const QString &c : native->calls)
            if (c.startsWith("setBounds"))
                bounds << c;
        // Exactly one setBounds: had the welcome been placed first and then replaced, its bounds
        // would stand in front of the panel's.
        EXPECT_EQ(bounds, QStringList { island ? "setBounds 1352,432 560x640" : "setBounds 1482,452 430x620" });
        EXPECT_EQ(host->contentKind(), island ? Content::islandPanel : Content::compactPanel);
        EXPECT_EQ(sounds->played, (std::vector<KivoSound> { KivoSound::greeting }));
    }
}

// The user's close is turned into a change of state: the window refuses to close, the stage or the
// full window flag changes at once, and the hiding follows on the next turn.
TEST_F(HostTest, ACloseRequestHidesOrLeavesTheFullWindow)
{
    struct Row
    {
        const char *name;
        bool island;
        std::function<void(HostTest &)> before;
        AssistantStage stage;
        bool visible;
    };
    const Row rows[] = {
        { "island panel", true, [](HostTest &t) { t.assistant()->openCompact(); }, AssistantStage::hidden, false },
        { "compact panel", false, [](HostTest &t) { t.assistant()->openCompact(); }, AssistantStage::hidden, false },
        { "full window", true, [](HostTest &t) { t.assistant()->openFull(); }, AssistantStage::hidden, false },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        fresh();
        started(hostAccount(row.island));
        row.before(*this);
        turn();
        // Read before the close, which clears the flag.
        const bool wasFull = now().fullWindow;
        EXPECT_FALSE(native->userClose()) << "the window never closes";
        EXPECT_FALSE(now().fullWindow);
        EXPECT_EQ(now().stage, wasFull ? AssistantStage::hidden : row.stage);
        // Just now does the window follow; until this turn the state alone has changed.
        turn();
        EXPECT_EQ(native->visible, row.visible);
    }
}

TEST_F(HostTest, ClosingTheFullWindowShowsTheFirstWaitingNotice)
{
    started(hostAccount(true));
    assistant()->openFull();
    turn();
    // The layer inside the full window takes the notices while it is open.
    assistant()->useInApp(false);
    // Raised while the full window is open, so the two notices queue up without a card.
    const NoticePtr first = raise(MascotEvent::task);
    raise(MascotEvent::warning);
    native->calls.clear();
    turn();
    EXPECT_TRUE(native->calls.isEmpty()) << "the full window stays where it is";
    EXPECT_EQ(host->contentKind(), Content::fullWindow);

    // No new notice comes after this: the close alone has to find the one that was waiting.
    native->userClose();
    turn();
    // Both are still queued; showing a notice does not take it off the queue, its card's end does.
    EXPECT_EQ(now().queue.size(), 2u);
    EXPECT_EQ(native->rect, QRect(1472, 940, 440, 132));
    EXPECT_TRUE(native->calls.contains("showInactive"));
    ASSERT_NE(shown<IslandNotice>(), nullptr);
    EXPECT_EQ(shown<IslandNotice>()->notice(), first);
}

// Reads the runner and the window's listeners at the moment the tray stops, which places the other
// two steps before and after it.
TEST_F(HostTest, GoesAwayInOrder)
{
    QStringList order;
    tray->onEvent = [&](const QString &what) {
        order << QStringLiteral("%1 runner=%2 window=%3")
                     .arg(what)
                     .arg(RunnerChannel::isListening())
                     .arg(native->listeners.size());
    };
    started(hostAccount(true));
    // Start-up has recorded a "tray start" here; what remains is the going away.
    order.clear();
    host.reset();
    // The runner first, then the icon, then the window listener.
    EXPECT_EQ(order, QStringList { "tray stop runner=0 window=1" });
    EXPECT_TRUE(native->listeners.empty());
    // The host had the window refuse closing; once it is gone nobody would answer a close request,
    // so the refusal must go as well.
    EXPECT_FALSE(native->preventClose);
}

// The host of the next account may start before the one it replaces is deleted: the icon, the
// window listener and the runner stay with the new one.
TEST_F(HostTest, TheNextHostKeepsTheServicesWhenTheOldOneGoesLate)
{
    started(hostAccount(true));
    // Moved out and not reset, so both hosts are alive on the same container, tray and native
    // window when the second one starts.
    auto old = std::move(host);
    started(hostAccount(false));
    // The late deletion is the case under test: a host must release just what it still holds.
    // Stopping the tray blindly here would empty the actions that the new host has put there.
    old.reset();
    ASSERT_TRUE(tray->actions);
    // The island menu has no myTasks entry, so finding it filled proves that these are the second
    // host's actions.
    EXPECT_TRUE(bool(tray->actions->myTasks)) << "the compact look's menu";
    // One listener, not two and not none: the old host's is gone and the new one's is still there.
    EXPECT_EQ(native->listeners.size(), 1u);
    EXPECT_TRUE(native->preventClose);
    EXPECT_TRUE(RunnerChannel::isListening());
    assistant()->welcomeFinished();
    ASSERT_TRUE(RunnerChannel::callFromRunner(QStringLiteral("open")));
    EXPECT_EQ(now().stage, AssistantStage::compact);
    native->userClose();
    EXPECT_EQ(now().stage, AssistantStage::hidden) << "the close reaches the new host";
}

// The island panel opens and closes by the runner's "open", the icon and the focus.
class Toggle : public HostTest
{
protected:
    // An ASSERT in a helper returns from the helper alone; the test that called it goes on, with
    // the failure recorded.
    void open() { ASSERT_TRUE(RunnerChannel::callFromRunner(QStringLiteral("open"))); }
    // Ends the welcome first, so "open" starts from the hidden stage and its toggle opens the
    // panel.
    void openPanel()
    {
        started(hostAccount(true));
        assistant()->welcomeFinished();
        open();
        turn();
        ASSERT_EQ(now().stage, AssistantStage::compact);
        ASSERT_NE(shown<IslandPanel>(), nullptr);
    }
    // The panel's close animation has run.
    void closed() { turn(300ms); }
};

TEST_F(Toggle, OpenTogglesThePanel)
{
    openPanel();
    open();
    // The panel is still there, playing its exit; the stage turns hidden once that has run.
    EXPECT_TRUE(shown<IslandPanel>()->isClosing());
    closed();
    EXPECT_EQ(now().stage, AssistantStage::hidden);
    EXPECT_FALSE(native->visible);
    // Opens again right away. The pause that makes "open" do nothing follows a focus loss, not a
    // close made by "open" itself.
    open();
    EXPECT_EQ(now().stage, AssistantStage::compact);
}

// Clicking the launcher takes the focus from the panel before "open" arrives. Without the pause,
// the focus loss would close the panel and the same click would open it again.
TEST_F(Toggle, ShortlyAfterAFocusLossOpenDoesNothing)
{
    struct Row
    {
        std::chrono::milliseconds after;
        AssistantStage stage;
    };
    // At 100 ms the "open" still belongs to the click that took the focus and is ignored; at 400
    // ms it is a new request and opens the panel.
    for (const Row row : { Row { 100ms, AssistantStage::hidden }, Row { 400ms, AssistantStage::compact } }) {
        SCOPED_TRACE(row.after.count());
        fresh();
        openPanel();
        native->loseFocus();
        EXPECT_TRUE(shown<IslandPanel>()->isClosing());
        turn(row.after);
        // The panel has already gone in both rows, so the check after open() tells whether that
        // call was obeyed.
        EXPECT_EQ(now().stage, AssistantStage::hidden);
        open();
        EXPECT_EQ(now().stage, row.stage);
    }
}

// The icon's click takes the focus first: the panel closes and stays closed, whether the click
// comes while it is closing or once it has gone.
TEST_F(Toggle, ATrayClickWhileThePanelIsOpenLeavesItClosed)
{
    // With no gap the click meets a panel still closing; after 300 ms it meets a hidden one, where
    // a plain toggle would open it.
    for (auto gap : { 0ms, 300ms }) {
        SCOPED_TRACE(gap.count());
        fresh();
        openPanel();
        native->loseFocus();
        turn(gap);
        tray->actions->open();
        // Gives a panel opened by mistake the time to appear before the checks.
        closed();
        EXPECT_EQ(now().stage, AssistantStage::hidden);
        EXPECT_FALSE(native->visible);
        EXPECT_EQ(host->contentKind(), Content::none);
    }
}

TEST_F(Toggle, TheImageDialogKeepsThePanel)
{
    openPanel();
    {
        // In force until the end of the block, as a system dialog takes the focus without the user
        // having left the panel.
        ImagePickerFlag picking;
        native->loseFocus();
        // Waits as long as a close would take, so one that was merely late would show up too.
        closed();
        EXPECT_EQ(now().stage, AssistantStage::compact);
        EXPECT_FALSE(shown<IslandPanel>()->isClosing());
    }
    // The same focus loss without the flag closes the panel, which shows that it was the flag that
    // held it.
    native->loseFocus();
    closed();
    EXPECT_EQ(now().stage, AssistantStage::hidden);
}

TEST_F(Toggle, OpenInTheFullWindowBringsItBack)
{
    started(hostAccount(true));
    assistant()->openFull();
    turn();
    // Hides the window behind the assistant's back: the state still says full window, so "open"
    // has no change of state to follow and must bring the window up itself.
    native->hide();
    native->calls.clear();
    open();
    turn();
    EXPECT_TRUE(now().fullWindow);
    EXPECT_TRUE(native->visible);
    EXPECT_EQ(native->rect, QRect(360, 140, 1200, 800));
}

TEST_F(HostTest, TheCompactLookOpensItsPanelAndKeepsItOnFocusLoss)
{
    started(hostAccount(false));
    assistant()->welcomeFinished();
    ASSERT_TRUE(RunnerChannel::callFromRunner(QStringLiteral("open")));
    turn();
    auto *panel = shown<CompactPanel>();
    ASSERT_NE(panel, nullptr);
    native->calls.clear();
    native->loseFocus();
    ASSERT_TRUE(RunnerChannel::callFromRunner(QStringLiteral("open")));
    // Longer than the pause after a focus loss, so neither a delayed close nor a delayed toggle
    // can go unnoticed.
    turn(400ms);
    EXPECT_EQ(now().stage, AssistantStage::compact);
    EXPECT_EQ(shown<CompactPanel>(), panel) << "the same panel, never reset";
    EXPECT_TRUE(native->calls.isEmpty()) << "an open panel is not placed again";
}

TEST_F(HostTest, SettingsInTheTrayOpensThePanelAtItsLastTab)
{
    started(hostAccount(false));
    // Opened and hidden within one turn, just to leave messages as the last tab; the settings
    // action must not put another in its place.
    assistant()->openCompact(AssistantTab::messages);
    assistant()->hide();
    turn();
    tray->actions->settings();
    turn();
    EXPECT_EQ(now().stage, AssistantStage::compact);
    EXPECT_EQ(now().tab, AssistantTab::messages);
    EXPECT_EQ(native->rect, QRect(1482, 452, 430, 620));
}

// What the toast does on "Ver": closes the notice, then opens the panel at its tab, in one turn;
// both placements run, the hide first.
TEST_F(HostTest, TheToastsViewHidesThenShowsThePanel)
{
    started(hostAccount(false));
    assistant()->welcomeFinished();
    const NoticePtr n = raise(MascotEvent::meeting);
    turn();
    ASSERT_NE(shown<NoticeToast>(), nullptr);
    turn(500ms); // the toast's entrance
    native->calls.clear();
    auto *toast = shown<NoticeToast>()->findChild<MascotEventToast *>();
    ASSERT_TRUE(toast && toast->viewButton());
    // The button is clicked directly, without a mouse event, once the entrance is over.
    toast->viewButton()->click();
    turn(300ms); // its exit, then the callbacks
    turn();
    QStringList moves;
    for (const QString &c : native->calls)
        if (c == "hide" || c.startsWith("setBounds"))
            moves << c;
    // The hide of the closed notice is not dropped although the panel's placement is already
    // waiting behind it; in the other order the panel would end up hidden.
    EXPECT_EQ(moves, (QStringList { "hide", "setBounds 1482,452 430x620" }));
    EXPECT_TRUE(native->visible);
    EXPECT_EQ(now().tab, AssistantTab::meetings);
}

TEST_F(HostTest, TheCardsCallbacksReachTheAssistant)
{
    // A card calls back after its exit.
    constexpr auto cardExit = 300ms;
    started(hostAccount(true));
    assistant()->welcomeFinished();
    // The server id makes this a notice the service knows and can snooze; the two tasks after it
    // have none.
    raise(MascotEvent::reminder, QStringLiteral("n-1"));
    raise(MascotEvent::task);
    raise(MascotEvent::task);
    server.on("POST", "/notifications/n-1/snooze", FakeResponse::empty(204));
    turn();
    ASSERT_NE(button("islandNoticeSnooze"), nullptr) << "a service notice can be snoozed";
    QTest::mouseClick(button("islandNoticeSnooze"), Qt::LeftButton);
    turn(cardExit);
    turn();
    // Three were raised and the snoozed one has left, so the first task's card is up now.
    EXPECT_EQ(now().queue.size(), 2u);
    // The request travels over the real loopback connection, which the manual scheduler does not
    // drive, so it is awaited in real time.
    EXPECT_TRUE(spinUntil([&] { return server.requestsTo("POST", "/notifications/n-1/snooze").size() == 1; }));
    EXPECT_EQ(button("islandNoticeSnooze"), nullptr) << "a local notice cannot";
    QTest::mouseClick(button("islandNoticeClose"), Qt::LeftButton);
    turn(cardExit);
    turn();
    EXPECT_EQ(now().queue.size(), 1u);
    // The last one runs out: its entrance, its stay, its exit.
    turn(460ms + 8000ms + cardExit);
    EXPECT_TRUE(now().queue.empty());
    EXPECT_EQ(now().stage, AssistantStage::hidden);
}

TEST_F(HostTest, TheGreetingEndsIntoTheWaitingNotice)
{
    started(hostAccount(true));
    ASSERT_NE(shown<IslandGreeting>(), nullptr);
    // Raised while the greeting is up: it must neither replace the card nor get lost.
    raise(MascotEvent::task);
    turn();
    EXPECT_EQ(host->contentKind(), Content::greeting) << "notices wait for the greeting";
    turn(4840ms);
    EXPECT_EQ(host->contentKind(), Content::islandNotice);
    // The notice's bounds are the same as the greeting's, so the window stays put while its
    // content changes.
    EXPECT_EQ(native->rect, QRect(1472, 940, 440, 132));
}

// Adds up the card's own durations, with 100 ms to spare, so the test follows them when they
// change. Nobody touches the card: its end alone hides the window.
TEST_F(HostTest, TheWelcomeCardEndsByItself)
{
    started(hostAccount(false));
    auto *welcome = shown<KivoWelcomeOverlay>();
    ASSERT_NE(welcome, nullptr);
    turn(KivoWelcomeOverlay::entryDuration + KivoWelcomeOverlay::stayDuration + KivoWelcomeOverlay::exitDuration
        + 100ms);
    EXPECT_EQ(now().stage, AssistantStage::hidden);
    EXPECT_FALSE(native->visible);
}

// "Ver" on an island card: the notice closes first; the panel opens where it has a tab, else the
// full window, whose shell moves to the first visible target one frame later.
TEST_F(HostTest, FollowingANotice)
{
    const QSet<QString> withCalendar { "home", "tasks", "calendar", "team" };
    const QSet<QString> withoutCalendar { "home", "tasks", "team" };
    const QSet<QString> assigned { "work.assigned" };
    struct Row
    {
        const char *name;
        MascotEvent event;
        QSet<QString> sections;
        QSet<QString> permissions;
        // Chosen by event, sections and permissions together: a meeting has its tab with the
        // calendar section, and falls back to the full window without it.
        std::optional<AssistantTab> panelTab; // none: the full window
        const char *selected; // the shell item after a frame; null: left where it was
    };
    // A task goes to the full window even though the account has the calendar: to tasks.mine with
    // work.assigned, to tasks.pending without. Where selected is null the shell must keep its
    // item, be it because the panel opened or because no move is expected.
    const Row rows[] = {
        { "task", MascotEvent::task, withCalendar, assigned, std::nullopt, "tasks.mine" },
        { "task without work.assigned", MascotEvent::task, withCalendar, {}, std::nullopt, "tasks.pending" },
        { "urgent task", MascotEvent::warning, withCalendar, assigned, std::nullopt, "tasks.mine" },
        { "meeting with calendar", MascotEvent::meeting, withCalendar, assigned, AssistantTab::meetings, nullptr },
        { "meeting without calendar", MascotEvent::meeting, withoutCalendar, assigned, std::nullopt, nullptr },
        { "reminder with calendar", MascotEvent::reminder, withCalendar, {}, AssistantTab::notifications, nullptr },
        { "message", MascotEvent::message, withCalendar, assigned, AssistantTab::messages, nullptr },
        { "message without work.assigned", MascotEvent::message, withCalendar, {}, std::nullopt, nullptr },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        fresh();
        started(hostAccount(true, row.sections, row.permissions));
        assistant()->welcomeFinished();
        raise(row.event);
        turn();
        ASSERT_NE(button("islandNoticeOpen"), nullptr);
        // Every state the assistant passes through after the click, in order; the final state
        // alone could not tell which of the two calls came first.
        std::vector<std::pair<size_t, bool>> seen; // queue size, full window
        Subscription s = container->watch(assistantControllerProvider,
            [&](const AssistantState &st) { seen.emplace_back(st.queue.size(), st.fullWindow); });
        // The empty watch keeps the shell's state alive for the row, so the reads before and after
        // the frame look at the same one.
        Subscription shell = container->watch(shellControllerProvider, [](const ShellState &) { });
        QTest::mouseClick(button("islandNoticeOpen"), Qt::LeftButton);
        // The card calls back once its exit has played; step up to that moment only.
        for (int ms = 0; ms < 600 && seen.size() < 2; ++ms) {
            // Steps of 1 ms end the loop right at the callbacks. One large step would run past the
            // frame after them, and the item read as "before" would already be the moved one.
            scheduler.advance(1ms);
            drainEvents();
        }
        // Guards the two lookups below when the card has not called back within 600 ms.
        ASSERT_GE(seen.size(), 2u);
        EXPECT_EQ(seen[0], std::make_pair(size_t(0), false)) << "closeNotice first";
        if (row.panelTab) {
            EXPECT_EQ(now().stage, AssistantStage::compact);
            EXPECT_EQ(now().tab, *row.panelTab);
            EXPECT_FALSE(now().fullWindow);
            turn();
            EXPECT_EQ(native->rect, QRect(1352, 432, 560, 640));
            continue;
        }
        EXPECT_EQ(seen[1], std::make_pair(size_t(0), true)) << "then openFull";
        // Compared by address with the later reads.
        const ShellItem *before = container->read(shellControllerProvider).item;
        // Applies the waiting placement without letting time pass, so the full window is up but
        // its first frame is not over.
        scheduler.advance(0ms);
        drainEvents();
        EXPECT_EQ(container->read(shellControllerProvider).item, before) << "not before a frame";
        EXPECT_EQ(host->contentKind(), Content::fullWindow);
        EXPECT_EQ(native->rect, QRect(360, 140, 1200, 800));
        // One frame: the shell has been built by now and can take the move.
        turn(16ms);
        const ShellState shellNow = container->read(shellControllerProvider);
        if (!row.selected) {
            EXPECT_EQ(shellNow.item, before);
            continue;
        }
        ASSERT_NE(shellNow.item, nullptr);
        EXPECT_EQ(shellNow.item->id, QString::fromLatin1(row.selected));
        EXPECT_EQ(shellNow.section, ShellSection::tasks);
    }
}

// The click is made and the host deleted before the card's exit ends, so what was to follow must
// go with the host and leave the shell on its initial item.
TEST_F(HostTest, NoShellMoveOnceTheHostIsGone)
{
    started(hostAccount(true));
    assistant()->welcomeFinished();
    raise(MascotEvent::task);
    turn();
    Subscription shell = container->watch(shellControllerProvider, [](const ShellState &) { });
    QTest::mouseClick(button("islandNoticeOpen"), Qt::LeftButton);
    host.reset();
    turn(16ms);
    EXPECT_EQ(container->read(shellControllerProvider).item, ShellController::initialState().item);
}

// The summary loads while the full window is closed and the welcome card gets it.
TEST_F(HostTest, TheWelcomeCardFollowsTheSummary)
{
    int summaries = 0;
    // Registered before the host starts, since the start is what asks for the summary. Counting
    // the requests lets the test wait for the first one.
    server.on("GET", "/tasks/summary", [&](const RecordedRequest &) {
        ++summaries;
        return FakeResponse::json(200, R"({"total":3,"pending":2,"in_progress":1,"completed":0,"overdue":0})");
    });
    started(hostAccount(false));
    EXPECT_TRUE(spinUntil([&] { return summaries == 1; }));
    EXPECT_NE(shown<KivoWelcomeOverlay>(), nullptr);
}

} // namespace
