// The assistant's state machine: where a notice goes in every stage, the other transitions, what is
// saved, and the quiet service calls of closing and snoozing a notice.
#include "AssistantFixture.h"

using namespace kivo;
using namespace kivo::test;

namespace {

using S = AssistantStage;

// Stage names for traces and failure messages. The switch has no default, so a compiler that
// checks enum switches can point out a new stage here; a value outside the listed ones falls
// through to "?".
const char *text(S s)
{
    switch (s) {
    case S::welcome: return "welcome";
    case S::compact: return "compact";
    case S::notice: return "notice";
    case S::hidden: return "hidden";
    case S::inApp: return "inApp";
    }
    return "?";
}

// The tests share one pattern for starting over: drop the local pointer and keep, then call
// container->flushReleases(). The next controller() or state() call then builds a new controller,
// which reads the saved preferences again.
class Controller : public AssistantTest
{
protected:
    // Brings a fresh controller to the stage (with inAppMode as given); a notice stage holds one
    // queued notice. The sound log is cleared afterwards.
    void reach(S stage, bool inApp)
    {
        // Expects the caller to have released the previous controller, because the steps below
        // start from the welcome stage. Hidden and notice cannot be combined with inApp: that
        // branch ends in inApp and the stage check fails.
        auto c = controller();
        if (inApp) {
            // The argument does not switch the mode on or off. Either value turns inAppMode on:
            // true leaves the welcome stage showing, false goes straight to inApp.
            c->useInApp(stage == S::welcome);
            if (stage == S::compact)
                c->openCompact();
        } else if (stage == S::compact) {
            c->openCompact();
        } else if (stage == S::hidden || stage == S::notice) {
            // With an empty queue the end of the welcome leads to hidden, and a notice arriving
            // there moves the stage to notice. That is how the notice start gets its one queued
            // entry.
            c->welcomeFinished();
            if (stage == S::notice)
                c->notify(makeNotice(MascotEvent::task, QStringLiteral("primera")), KivoSound::task);
        }
        // A failed ASSERT in a helper returns from the helper alone; the calling test carries on
        // and reports its own failures as well.
        ASSERT_EQ(state().stage, stage);
        ASSERT_EQ(c->inAppMode(), inApp);
        // Reaching the notice stage has already played the task sound. Left in the log, it would
        // break the comparison with exactly one meeting sound.
        sounds->played.clear();
    }
};

// One start situation and what a single notify() must do to it.
struct NotifyRow
{
    S from;
    bool inApp;
    bool muted;
    bool busy;
    S to;
    int queued; // notices added to the queue
    bool sound;
};

TEST_F(Controller, NotifyInEveryStage)
{
    // Muted or busy gives the same result in all stages: no stage change, no queue entry, no
    // sound. Otherwise the stage decides. Welcome, notice and inApp queue the notice and stay,
    // compact plays the sound without queueing, and hidden is the one stage that changes, to
    // notice.
    const NotifyRow rows[] = {
        // stage, inAppMode, muted, busy -> stage, queued, sound
        { S::welcome, false, false, false, S::welcome, 1, true },
        { S::welcome, false, true, false, S::welcome, 0, false },
        { S::welcome, false, false, true, S::welcome, 0, false },
        { S::welcome, false, true, true, S::welcome, 0, false },
        { S::compact, false, false, false, S::compact, 0, true },
        { S::compact, false, true, false, S::compact, 0, false },
        { S::compact, false, false, true, S::compact, 0, false },
        { S::compact, false, true, true, S::compact, 0, false },
        { S::notice, false, false, false, S::notice, 1, true },
        { S::notice, false, true, false, S::notice, 0, false },
        { S::notice, false, false, true, S::notice, 0, false },
        { S::notice, false, true, true, S::notice, 0, false },
        { S::hidden, false, false, false, S::notice, 1, true },
        { S::hidden, false, true, false, S::hidden, 0, false },
        { S::hidden, false, false, true, S::hidden, 0, false },
        { S::hidden, false, true, true, S::hidden, 0, false },
        { S::welcome, true, false, false, S::welcome, 1, true },
        { S::welcome, true, true, false, S::welcome, 0, false },
        { S::welcome, true, false, true, S::welcome, 0, false },
        { S::compact, true, false, false, S::compact, 0, true },
        { S::compact, true, true, false, S::compact, 0, false },
        { S::compact, true, false, true, S::compact, 0, false },
        { S::inApp, true, false, false, S::inApp, 1, true },
        { S::inApp, true, true, false, S::inApp, 0, false },
        { S::inApp, true, false, true, S::inApp, 0, false },
        { S::inApp, true, true, true, S::inApp, 0, false },
    };
    for (const NotifyRow &row : rows) {
        SCOPED_TRACE(testing::Message() << text(row.from) << " inApp=" << row.inApp << " muted=" << row.muted
                                        << " busy=" << row.busy);
        // Without this release the row would go on with the previous row's controller, and reach()
        // would start from the wrong stage.
        keep.reset();
        container->flushReleases();
        // Busy and mute must both be off before reach(), because it sends a notice of its own to
        // get to the notice stage. With busy still set, that notice would not be queued and the
        // stage would remain hidden.
        presence->busy = false;
        preferences->value = SoundPreferences::defaults; // the last row saved its mute
        reach(row.from, row.inApp);
        auto c = controller();
        // Mute and busy are applied after the stage is reached, so they affect just the notice
        // under test.
        c->setMuted(row.muted);
        presence->busy = row.busy;
        // Sizes are compared as differences because the notice rows do not start empty: there the
        // queue goes from 1 to 2, and so does the history.
        const size_t queueBefore = state().queue.size();
        const size_t historyBefore = state().notices.size();
        const NoticePtr n = makeNotice(MascotEvent::meeting, QStringLiteral("nueva"));
        c->notify(n, KivoSound::meeting);
        EXPECT_EQ(state().stage, row.to) << text(state().stage);
        EXPECT_EQ(state().queue.size(), queueBefore + size_t(row.queued));
        // The history grows by one in all rows, including muted and busy ones, so a suppressed
        // notice can still be found there. This is an ASSERT because front() below needs a
        // non-empty list.
        ASSERT_EQ(state().notices.size(), historyBefore + 1);
        EXPECT_EQ(state().notices.front(), n); // newest first, the same object
        // The queue may be empty in the other rows, where back() would be undefined.
        if (row.queued) {
            EXPECT_EQ(state().queue.back(), n);
        }
        // Comparing the whole log also catches a sound played twice or an additional one.
        EXPECT_EQ(sounds->played, row.sound ? std::vector { KivoSound::meeting } : std::vector<KivoSound> {});
    }
}

// Covers the general switch and the per-sound set one after the other. Unlike mute, neither keeps
// a notice from being queued or shown.
TEST_F(Controller, SoundSwitchesSilenceOnlyTheSound)
{
    auto c = controller();
    c->welcomeFinished();
    c->setSoundsEnabled(false);
    c->notify(makeNotice(MascotEvent::task, QStringLiteral("a")), KivoSound::task);
    c->setSoundsEnabled(true);
    c->setSoundSilenced(KivoSound::urgent, true);
    c->notify(makeNotice(MascotEvent::warning, QStringLiteral("b")), KivoSound::urgent);
    EXPECT_TRUE(sounds->played.empty());
    EXPECT_EQ(state().stage, S::notice);
    EXPECT_EQ(state().queue.size(), 2u);
    // The task sound is heard again while urgent is still silenced, so the general switch is back
    // on and the set affects just the sound it names.
    c->notify(makeNotice(MascotEvent::task, QStringLiteral("c")), KivoSound::task);
    EXPECT_EQ(sounds->played, std::vector { KivoSound::task });
}

// Two notices built from the same arguments must stay two entries. The queue runs oldest first,
// giving a, b, while the history runs newest first, giving b, a.
TEST_F(Controller, NoticesAreComparedByIdentity)
{
    auto c = controller();
    c->welcomeFinished();
    const NoticePtr a = makeNotice(MascotEvent::task, QStringLiteral("igual"));
    const NoticePtr b = makeNotice(MascotEvent::task, QStringLiteral("igual"));
    c->notify(a, KivoSound::task);
    c->notify(b, KivoSound::task);
    ASSERT_EQ(state().queue.size(), 2u);
    EXPECT_EQ(state().queue[0], a);
    EXPECT_EQ(state().queue[1], b);
    EXPECT_EQ(state().notices[0], b);
    EXPECT_EQ(state().notices[1], a);
}

// Each operation from a prepared start: queue non-empty or not, inAppMode or not.
struct MoveRow
{
    // Matched by text in the chain below. A misspelled name would run nothing and show up as zero
    // publications instead of one.
    const char *operation;
    bool queued; // one notice waits before the operation
    // Together with queued this fixes the start. True starts in welcome with inAppMode on; false
    // starts past the welcome, in notice if a notice waits and in hidden if not.
    bool inApp;
    S to;
    bool fullWindow;
    bool inAppAfter;
    size_t queueAfter;
};

TEST_F(Controller, OtherTransitions)
{
    // Leaving the welcome or the full window shows a waiting notice if there is one, otherwise
    // hidden. In inAppMode, hide, welcomeFinished and noticeFinished return to inApp instead,
    // while closing the full window ends with the mode off. Hide leaves the queue at 1, whereas
    // noticeFinished, closeNotice and snoozeNotice take it to 0. Finishing with an empty queue is
    // allowed.
    const MoveRow rows[] = {
        { "openCompact", true, false, S::compact, false, false, 1 },
        { "openFull", true, false, S::notice, true, false, 1 },
        { "closeFull", true, false, S::notice, false, false, 1 },
        { "closeFull", false, false, S::hidden, false, false, 0 },
        { "closeFull", true, true, S::notice, false, false, 1 },
        { "hide", true, false, S::hidden, false, false, 1 },
        { "hide", false, true, S::inApp, false, true, 0 },
        { "useInApp(true)", true, false, S::welcome, false, true, 1 },
        { "useInApp(false)", false, false, S::inApp, false, true, 0 },
        { "welcomeFinished", true, false, S::notice, false, false, 1 },
        { "welcomeFinished", false, false, S::hidden, false, false, 0 },
        { "welcomeFinished", true, true, S::inApp, false, true, 1 },
        { "noticeFinished", true, false, S::hidden, false, false, 0 },
        { "noticeFinished", false, false, S::hidden, false, false, 0 },
        { "noticeFinished", true, true, S::inApp, false, true, 0 },
        { "closeNotice", true, false, S::hidden, false, false, 0 },
        { "snoozeNotice", true, true, S::inApp, false, true, 0 },
    };
    for (const MoveRow &row : rows) {
        SCOPED_TRACE(testing::Message() << row.operation << " queued=" << row.queued << " inApp=" << row.inApp);
        keep.reset();
        container->flushReleases();
        auto c = controller();
        if (row.inApp)
            c->useInApp(true); // stage welcome: a notice waits there
        else
            c->welcomeFinished();
        if (row.queued)
            c->notify(makeNotice(MascotEvent::task, QStringLiteral("espera")), KivoSound::task);
        // closeFull needs an open full window to start from. The openFull row is opened here as
        // well, so it measures a second call, which still has to publish once.
        if (std::string(row.operation) == "closeFull" || std::string(row.operation) == "openFull")
            c->openFull();
        // Converted to std::string so that == compares characters; between two const char pointers
        // it would compare addresses.
        const std::string op = row.operation;
        int published = 0;
        // Subscribed after the preparation, so the count covers the operation alone.
        auto sub = container->watch(assistantControllerProvider, [&](const AssistantState &) { ++published; });
        if (op == "openCompact") c->openCompact();
        else if (op == "openFull") c->openFull();
        else if (op == "closeFull") c->closeFull();
        else if (op == "hide") c->hide();
        else if (op == "useInApp(true)") c->useInApp(true);
        else if (op == "useInApp(false)") c->useInApp(false);
        else if (op == "welcomeFinished") c->welcomeFinished();
        else if (op == "noticeFinished") c->noticeFinished();
        else if (op == "closeNotice") c->closeNotice(makeNotice(MascotEvent::task, QStringLiteral("otra")));
        else if (op == "snoozeNotice") c->snoozeNotice(makeNotice(MascotEvent::task, QStringLiteral("otra")));
        // One publication per operation means that stage, queue and window flag change together,
        // and a watcher never sees a half-made transition.
        EXPECT_EQ(published, 1);
        EXPECT_EQ(state().stage, row.to) << text(state().stage);
        EXPECT_EQ(state().fullWindow, row.fullWindow);
        EXPECT_EQ(c->inAppMode(), row.inAppAfter);
        EXPECT_EQ(state().queue.size(), row.queueAfter);
    }
}

TEST_F(Controller, StartsInThePanelAfterAFreshSignInOnce)
{
    // Has to be set before the first state() call, since that call builds the controller that
    // reads it.
    freshSignIn->set(true);
    EXPECT_EQ(state().stage, S::compact);
    // Starting up uses the flag, so the second controller below begins with the welcome.
    EXPECT_FALSE(freshSignIn->value());
    keep.reset();
    container->flushReleases();
    EXPECT_EQ(state().stage, S::welcome);
}

TEST_F(Controller, TabsAndPanel)
{
    auto c = controller();
    c->openCompact(AssistantTab::meetings);
    EXPECT_EQ(state().tab, AssistantTab::meetings);
    // Opening without a tab keeps the last one, here meetings, instead of going back to a default.
    c->openCompact();
    EXPECT_EQ(state().tab, AssistantTab::meetings);
    c->selectTab(AssistantTab::notifications);
    EXPECT_EQ(state().tab, AssistantTab::notifications);
}

TEST_F(Controller, QueuedNoticesShowOneAfterAnother)
{
    auto c = controller();
    c->welcomeFinished();
    for (int i = 0; i < 3; ++i)
        c->notify(makeNotice(MascotEvent::task, QString::number(i)), KivoSound::task);
    EXPECT_EQ(state().stage, S::notice);
    EXPECT_EQ(state().queue.size(), 3u);
    // The queue holds 0, 1, 2. Two finishes leave just 2 on screen, and the third empties the
    // queue and hides the assistant.
    c->noticeFinished();
    c->noticeFinished();
    EXPECT_EQ(state().stage, S::notice);
    EXPECT_EQ(state().queue.front()->message, QStringLiteral("2"));
    c->noticeFinished();
    EXPECT_EQ(state().stage, S::hidden);
    EXPECT_TRUE(state().queue.empty());
}

// Hide only puts the notice away and leaves the queue, so the waiting notices show first with the
// next one; close and snooze act on the front of the queue, the notice on screen, whatever notice
// they are handed.
TEST_F(Controller, HideKeepsTheQueueWhileCloseAndSnoozeTakeItsFront)
{
    auto c = controller();
    c->welcomeFinished();
    const NoticePtr first = makeNotice(MascotEvent::task, QStringLiteral("1"));
    const NoticePtr second = makeNotice(MascotEvent::task, QStringLiteral("2"));
    c->notify(first, KivoSound::task);
    c->notify(second, KivoSound::task);
    c->hide();
    EXPECT_EQ(state().stage, S::hidden);
    EXPECT_EQ(state().queue.size(), 2u);
    const NoticePtr third = makeNotice(MascotEvent::task, QStringLiteral("3"));
    c->notify(third, KivoSound::task);
    EXPECT_EQ(state().stage, S::notice);
    EXPECT_EQ(state().queue.front(), first);
    // The queue is 1, 2, 3 here. Handing over the third, which is at the back, tells the two
    // behaviours apart: taking the front leaves 2, 3, while removing the given notice would leave
    // 1 in front.
    c->closeNotice(third);
    EXPECT_EQ(state().queue.front(), second);
    c->snoozeNotice(third);
    EXPECT_EQ(state().queue.front(), third);
}

TEST_F(Controller, SavesAfterEachPersistedChangeOnly)
{
    auto c = controller();
    // Building the controller reads the preferences once. The stage, tab, queue and window changes
    // that follow are not persisted, so the save count must still be 0 after them.
    EXPECT_EQ(preferences->loads, 1);
    c->openCompact();
    c->selectTab(AssistantTab::messages);
    c->hide();
    c->notify(makeNotice(MascotEvent::task, QStringLiteral("x")), KivoSound::task);
    c->noticeFinished();
    c->openFull();
    c->closeFull();
    EXPECT_EQ(preferences->saves, 0);
    c->setMuted(true);
    EXPECT_EQ(preferences->saves, 1);
    EXPECT_TRUE(preferences->value.muted);
    c->setSoundsEnabled(false);
    EXPECT_EQ(preferences->saves, 2);
    EXPECT_FALSE(preferences->value.soundsEnabled);
    c->setSoundSilenced(KivoSound::task, true);
    c->setSoundSilenced(KivoSound::task, true); // already silenced: an equal set, still saved
    EXPECT_EQ(preferences->saves, 4);
    EXPECT_EQ(preferences->value.silenced, KivoSoundSet { KivoSound::task });
    c->setSoundSilenced(KivoSound::task, false);
    EXPECT_TRUE(preferences->value.silenced.empty());
    EXPECT_EQ(preferences->saves, 5);
}

// Start at login is switched on once ever: the flag is saved, and a later controller reads it.
TEST_F(Controller, EnableLaunchOnceActsOnceEver)
{
    auto c = controller();
    int published = 0;
    auto sub = container->watch(assistantControllerProvider, [&](const AssistantState &) { ++published; });
    c->enableLaunchOnce();
    EXPECT_TRUE(launchEntry->enabled);
    EXPECT_TRUE(state().launchOffered);
    EXPECT_TRUE(preferences->value.launchOffered);
    EXPECT_EQ(preferences->saves, 1);
    EXPECT_EQ(published, 1);
    // Changed directly on the entry, so the writes counter stays at 1 and any further write by a
    // controller would show.
    launchEntry->enabled = false; // the user switched it off in the menu
    c->enableLaunchOnce();
    // The watch ends before the release, so published remains a count for the first controller.
    sub.cancel();
    keep.reset();
    container->flushReleases();
    // This controller has no memory of the first call; the saved launchOffered alone stops it from
    // switching the entry on again.
    controller()->enableLaunchOnce();
    EXPECT_FALSE(launchEntry->enabled);
    EXPECT_EQ(launchEntry->writes, 1);
    EXPECT_EQ(preferences->saves, 1);
    EXPECT_EQ(published, 1);
}

// An entry that could not be written is not offered yet: nothing is published or saved, and the
// next start offers it again.
TEST_F(Controller, AFailedLaunchEntryIsOfferedAgain)
{
    launchEntry->failWrites = true;
    controller()->enableLaunchOnce();
    EXPECT_FALSE(state().launchOffered);
    EXPECT_EQ(preferences->saves, 0);
    keep.reset();
    container->flushReleases();
    launchEntry->failWrites = false;
    controller()->enableLaunchOnce();
    // The counter includes the failed attempt: one write from the first controller and one from
    // the second.
    EXPECT_EQ(launchEntry->writes, 2);
    EXPECT_TRUE(launchEntry->enabled);
    EXPECT_TRUE(preferences->value.launchOffered);
}

// An unsupported platform differs from a failed write: the offer is remembered although nothing
// was switched on, so it is not repeated at the next start.
TEST_F(Controller, EnableLaunchOnceWhereUnsupportedStillRemembers)
{
    launchEntry->supported = false;
    controller()->enableLaunchOnce();
    EXPECT_TRUE(preferences->value.launchOffered);
    EXPECT_FALSE(launchEntry->isEnabled());
}

TEST_F(Controller, PreferencesAreReadBackByTheNextController)
{
    // Each field differs from what a new controller would show by itself, and it is set before the
    // first state() call because loading happens when the controller is built.
    preferences->value = SoundPreferences { .soundsEnabled = false, .launchOffered = true, .muted = true,
        .silenced = { KivoSound::greeting } };
    EXPECT_FALSE(state().soundsEnabled);
    EXPECT_TRUE(state().muted);
    EXPECT_TRUE(state().launchOffered);
    EXPECT_EQ(state().silenced, KivoSoundSet { KivoSound::greeting });
    // Task is not in the silenced set, so the silence comes from the general switch and the mute.
    controller()->playSound(KivoSound::task);
    EXPECT_TRUE(sounds->played.empty());
}

// Closing and snoozing a service notification tell the service, quietly.
TEST_F(Controller, CloseAndSnoozeTellTheService)
{
    server.on("POST", "/notifications/*", FakeResponse::json(200, "{}"));
    auto c = controller();
    c->welcomeFinished();
    const NoticePtr n = makeNotice(MascotEvent::reminder, QStringLiteral("b"), QStringLiteral("t"),
        QStringLiteral("N1"));
    const NoticePtr local = makeNotice(MascotEvent::task, QStringLiteral("local"));
    // The same object is queued twice, giving n, n, local, so that close and snooze each find n at
    // the front. The last snooze then runs on an empty queue.
    c->notify(n, KivoSound::meeting);
    c->notify(n, KivoSound::meeting);
    c->notify(local, KivoSound::task);
    c->closeNotice(n);
    c->snoozeNotice(n);
    c->closeNotice(local);
    c->snoozeNotice(local);
    // Waiting for two requests and then draining gives an unwanted third one, for the local notice
    // without a service id, a chance to arrive before the exact count is checked.
    ASSERT_TRUE(server.waitForRequests(2));
    drainEvents();
    ASSERT_EQ(server.requestCount(), 2);
    EXPECT_EQ(server.requests()[0].target, "/notifications/N1/read");
    EXPECT_EQ(bodyOf(server.requests()[0]), Json::object());
    EXPECT_EQ(server.requests()[0].header("Authorization"), "Bearer tok-1");
    EXPECT_EQ(server.requests()[1].target, "/notifications/N1/snooze");
    EXPECT_EQ(bodyOf(server.requests()[1]), Json({ { "minutes", 10 } }));
}

TEST_F(Controller, AFailedServiceCallChangesNothing)
{
    // The first round gets error answers, the second gets no answer at all. In both, the queue
    // must move on without waiting for the service.
    for (const bool hang : { false, true }) {
        SCOPED_TRACE(hang ? "hang" : "500");
        // Collects failures that nothing else caught; it must stay empty, since these calls are
        // meant to fail silently.
        std::vector<std::exception_ptr> unhandled;
        setUnhandledFailureHandler([&](std::exception_ptr e) { unhandled.push_back(e); });
        // Drops the previous round's requests, which would otherwise satisfy the wait for two
        // below.
        server.clearRequests();
        server.enqueue(hang ? FakeResponse::hanging() : FakeResponse::error(500, "boom", "Falló"));
        server.enqueue(hang ? FakeResponse::hanging() : FakeResponse::error(500, "boom", "Falló"));
        keep.reset();
        container->flushReleases();
        auto c = controller();
        c->welcomeFinished();
        const NoticePtr n = makeNotice(MascotEvent::meeting, QStringLiteral("b"), std::nullopt, QStringLiteral("N1"));
        c->notify(n, KivoSound::meeting);
        c->notify(n, KivoSound::meeting);
        c->closeNotice(n);
        // A copy taken now, because calling state() after the release would build a new controller
        // with an empty queue. It holds one notice: two queued, one closed.
        const AssistantState after = state();
        // The controller goes while its calls are out.
        c->snoozeNotice(n);
        // The local pointer has to go as well as keep, or the controller would stay alive and the
        // exists check would fail.
        c.reset();
        keep.reset();
        container->flushReleases();
        EXPECT_FALSE(container->exists(assistantControllerProvider));
        // Both requests must still reach the server although the controller that sent them is
        // gone.
        ASSERT_TRUE(server.waitForRequests(2));
        drainEvents();
        EXPECT_EQ(after.queue.size(), 1u);
        EXPECT_TRUE(unhandled.empty());
        setUnhandledFailureHandler({});
    }
    server.close(); // the hung calls end now and are swallowed
    // Lets the ended calls finish while the container and the server still exist, not during
    // teardown.
    drainEvents();
}

} // namespace
