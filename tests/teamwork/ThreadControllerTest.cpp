// The open thread: its 8-second poll on the manual scheduler while the application is visible,
// marking incoming messages read, sending, and which failures the poll drops.
#include "TeamworkFixture.h"

#include "core/async/Launch.h"
#include "core/json/ReadError.h"
#include "core/network/ApiFailure.h"
#include "features/messages/application/ThreadController.h"

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

namespace {

// The incoming message c1 has a read_at, and c2, which has none, is the user's own. Nothing
// incoming is unread, so loading this list must not post to /read.
const QByteArray allRead = R"([{"id":"c1","body":"Hola","created_at":"2026-03-02T08:00:00Z",
    "read_at":"2026-03-02T08:01:00Z","mine":false},{"id":"c2","body":"¿Qué tal?","created_at":"2026-03-02T08:02:00Z","mine":true}])";
// One incoming message with a null read_at, the case in which loading the thread also marks it
// read.
const QByteArray oneUnread
    = R"([{"id":"c1","body":"Hola","created_at":"2026-03-02T08:00:00Z","read_at":null,"mine":false}])";

// Drives the real controller over the fake server. Time moves only when a test advances the
// scheduler, while network answers arrive through the event loop, so tests alternate advance()
// with spinUntil() or drainEvents().
class Thread : public TeamworkTest
{
protected:
    std::vector<Override> overrides() override
    {
        auto o = TeamworkTest::overrides();
        // The lambda reads the member at each call, so a test can flip `visible` halfway through
        // without rebuilding the container.
        o.push_back(overrideWithValue(appVisibleProvider, std::function<bool()>([this] { return visible; })));
        return o;
    }
    void SetUp() override
    {
        // The base call comes first because it creates the container that open() and state() need;
        // it also obtains its overrides through the virtual overrides() above.
        TeamworkTest::SetUp();
        setUnhandledFailureHandler([this](std::exception_ptr e) { unhandled.push_back(e); });
        // Queued answers are used up one per load, front first; once the queue is empty, each load
        // gets the current `history`. A test can thus make exactly one load fail and let the next
        // one succeed.
        server.on("GET", "/messages/with/u2", [this](const RecordedRequest &) {
            if (!historyAnswers.empty()) {
                FakeResponse r = historyAnswers.front();
                historyAnswers.pop_front();
                return r;
            }
            return FakeResponse::json(200, history);
        });
        server.on("POST", "/messages/with/u2/read", FakeResponse::json(200, "{}"));
        server.on("POST", "/messages", FakeResponse::json(201, "{}"));
        server.on("GET", "/messages/unread", FakeResponse::json(200, R"({"unread":0})"));
        server.on("GET", "/messages/conversations", FakeResponse::json(200, "[]"));
    }
    void TearDown() override
    {
        // The subscription ends while its container still exists. The failure handler captures
        // this fixture, so it is removed before the fixture goes away.
        sub.cancel();
        setUnhandledFailureHandler({});
        TeamworkTest::TearDown();
    }
    const auto &provider() { return threadControllerProvider(QStringLiteral("u2")); }
    void open()
    {
        // The subscription keeps the thread in use, and with it the poll, until it is cancelled.
        // Each published state is recorded so that a test can also prove that nothing was
        // published.
        sub = container->listen(
            provider(), [this](const auto &, const auto &next) { states.push_back(next); });
        // A failed first load ends the wait too, since only isLoading() is checked; tests that
        // need a value check hasValue() themselves.
        ASSERT_TRUE(spinUntil([&] { return !state().isLoading(); }));
    }
    AsyncValue<std::vector<ChatMessage>> state() { return container->read(provider()); }
    int count(const QByteArray &method, const QByteArray &target)
    {
        // The target must match exactly, so a POST to /messages/with/u2/read never counts as a
        // POST to /messages.
        return int(std::count_if(server.requests().begin(), server.requests().end(),
            [&](const RecordedRequest &r) { return r.method == method && r.target == target; }));
    }
    int historyLoads() { return count("GET", "/messages/with/u2"); }
    // Moves the clock by one poll interval and lets what it started finish. Whether the tick
    // started a load is known at once: the request starts inside the timer's callback. Then every
    // answer is in and the next tick is armed (only the poll's own timer waits).
    void tick(bool expectLoad = true)
    {
        const int before = network->started();
        scheduler.advance(ThreadController::pollInterval);
        if (expectLoad)
            EXPECT_GT(network->started(), before) << "no load at this tick";
        else
            EXPECT_EQ(network->started(), before) << "a load at this tick";
        EXPECT_TRUE(spinUntil([&] { return pollArmedOrGone(); }));
        drainEvents();
    }
    // No load runs: the one waiting timer is the next tick, or the thread is gone.
    bool pollArmedOrGone() const
    {
        // A running request has a time-out timer of its own, so the count alone would not tell a
        // request from the poll. The due time must equal the full interval, which holds only just
        // after arming: 4 s later nextDueIn() gives 4000 instead of 8000 and this returns false.
        return scheduler.pendingCount() == 0
            || (scheduler.pendingCount() == 1
                && scheduler.nextDueIn()
                    == std::chrono::milliseconds(ThreadController::pollInterval).count());
    }

    bool visible = true;
    QByteArray history = allRead;
    // One-shot answers for the next history loads, ahead of `history`.
    std::deque<FakeResponse> historyAnswers;
    // Exceptions that reached the unhandled-failure handler, in order of arrival.
    std::vector<std::exception_ptr> unhandled;
    std::vector<AsyncValue<std::vector<ChatMessage>>> states;
    Subscription sub;
};

TEST_F(Thread, PollsEveryEightSecondsWhileVisibleAndNotWhileHidden)
{
    // With the first load at 0 s, loads follow at 8 s and 16 s. The ticks at 24 s and 32 s fall
    // while hidden and load nothing, yet the timer keeps being armed, so after becoming visible
    // again the next load comes at 40 s and not at 36 s.
    open();
    EXPECT_EQ(historyLoads(), 1);
    // started() changes as soon as a request begins, whereas historyLoads() sees it only once the
    // server has received it. Checking both, with drainEvents() between, also catches a request
    // that starts late.
    const int started = network->started();
    scheduler.advance(7s);
    EXPECT_EQ(network->started(), started) << "nothing before 8 s";
    drainEvents();
    EXPECT_EQ(historyLoads(), 1) << "nothing before 8 s";
    scheduler.advance(1s);
    ASSERT_TRUE(spinUntil([&] { return historyLoads() == 2; }));
    ASSERT_TRUE(spinUntil([&] { return pollArmedOrGone(); }));
    tick();
    EXPECT_EQ(historyLoads(), 3);

    visible = false;
    tick(false);
    tick(false);
    EXPECT_EQ(historyLoads(), 3) << "no request while hidden";

    visible = true;
    const int beforeSkipped = network->started();
    scheduler.advance(4s);
    EXPECT_EQ(network->started(), beforeSkipped) << "a skipped tick is not made up";
    drainEvents();
    EXPECT_EQ(historyLoads(), 3) << "a skipped tick is not made up";
    scheduler.advance(4s);
    ASSERT_TRUE(spinUntil([&] { return historyLoads() == 4; }));
    EXPECT_EQ(count("POST", "/messages/with/u2/read"), 0) << "all read: nothing marked";
    // Once the last answer is in (its time-out timer gone), only the poll's timer waits.
    EXPECT_TRUE(spinUntil([&] { return scheduler.pendingCount() == 1 && pollArmedOrGone(); }))
        << "one timer per controller";
}

TEST_F(Thread, ThePollStopsWhenTheThreadIsReleased)
{
    open();
    sub.cancel();
    // Cancelling the last subscription does not have to release the provider at once; flushing
    // makes the release happen before the checks.
    container->flushReleases();
    EXPECT_FALSE(container->exists(provider()));
    EXPECT_EQ(scheduler.pendingCount(), 0);
    // With no timers left, the helper's wait succeeds through its "gone" branch, and the advance
    // shows that no forgotten callback fires.
    tick(false);
    EXPECT_EQ(historyLoads(), 1);
}

TEST_F(Thread, IncomingUnreadMessagesAreMarkedReadAndTheCountersReload)
{
    // Set before open(), because opening starts the first load.
    history = oneUnread;
    Subscription unread = container->watch(unreadMessagesProvider, [](const auto &) {});
    Subscription inbox = container->watch(conversationsProvider, [](const auto &) {});
    open();
    // The first request of each counter comes from watching it, the second from the reload after
    // the mark. Without the two subscriptions above there would be no listener to load for.
    ASSERT_TRUE(spinUntil([&] { return count("GET", "/messages/unread") == 2; }));
    ASSERT_TRUE(spinUntil([&] { return count("GET", "/messages/conversations") == 2; }));
    EXPECT_EQ(count("POST", "/messages/with/u2/read"), 1);
    // The server still answers with a null read_at, so this shows that the controller does not
    // flip the flag locally after marking.
    EXPECT_FALSE(state().value().at(0).read) << "the list as loaded";
    const auto &r = server.requests();
    const auto markAt = std::find_if(
        r.begin(), r.end(), [](const RecordedRequest &q) { return q.target.endsWith("/read"); });
    EXPECT_EQ(bodyOf(*markAt).dump(), "{}");
}

TEST_F(Thread, ThePollDropsOnlyItsApiFailuresAndKeepsTheThread)
{
    open();
    ASSERT_TRUE(state().hasValue());
    const auto shown = state().value();
    // The next load fails with a well-formed error answer, which becomes an ApiFailure. tick()
    // also waits for the next timer, so it proves that the poll survives the failure.
    historyAnswers.push_back(
        FakeResponse::error(503, "server_unavailable", "No hay conexión con el servicio."));
    tick();
    EXPECT_EQ(state().value(), shown);
    EXPECT_TRUE(unhandled.empty()) << "an ApiFailure of a poll is dropped";

    // Status 200, but the entry has only an id, so reading it throws a ReadError. That goes to the
    // unhandled-failure handler while the shown list and the poll carry on.
    historyAnswers.push_back(FakeResponse::json(200, R"([{"id":"c9"}])"));
    tick();
    EXPECT_EQ(state().value(), shown);
    ASSERT_EQ(unhandled.size(), 1u) << "a malformed answer is not the poll's to drop";
    EXPECT_THROW(std::rethrow_exception(unhandled[0]), ReadError);
    EXPECT_FALSE(sessionEnded());
}

TEST_F(Thread, AFailedFirstLoadRecoversAtTheNextGoodTick)
{
    // Queued before open() so that the first load takes it. The queue is empty again at the tick,
    // which therefore gets allRead and must replace the error with a value.
    historyAnswers.push_back(
        FakeResponse::error(503, "server_unavailable", "No hay conexión con el servicio."));
    open();
    EXPECT_EQ(failureCode(state().error()), QStringLiteral("server_unavailable"));
    tick();
    ASSERT_TRUE(state().hasValue());
    EXPECT_FALSE(state().hasError());
    EXPECT_FALSE(state().isLoading());
}

TEST_F(Thread, ALostSessionOnAPollEndsTheSession)
{
    open();
    historyAnswers.push_back(FakeResponse::error(401, "not_authenticated", "Inicia sesión de nuevo."));
    tick();
    EXPECT_TRUE(sessionEnded());
    // The token is cleared once per ended session, so a second clear for the same 401 would show
    // here as 2.
    EXPECT_EQ(expirations(), 1);
    EXPECT_TRUE(state().hasValue()) << "the thread stays as it was";
}

TEST_F(Thread, ASendReloadsTheThreadAndTheInbox)
{
    open();
    Subscription inbox = container->watch(conversationsProvider, [](const auto &) {});
    // Waiting for the inbox's first load gives a baseline of 1, so a later request must come from
    // a reload.
    ASSERT_TRUE(spinUntil([&] { return count("GET", "/messages/conversations") == 1; }));
    history = oneUnread;
    // send() completes only after its reload, and the outcome tells how that reload went
    // separately from the send itself.
    const auto outcome = finish(container->notifier(provider())->send(QStringLiteral("Voy para allá")));
    EXPECT_TRUE(outcome.reloaded());
    const auto sent = std::find_if(server.requests().begin(), server.requests().end(),
        [](const RecordedRequest &r) { return r.method == "POST" && r.target == "/messages"; });
    ASSERT_NE(sent, server.requests().end());
    EXPECT_EQ(bodyOf(*sent).dump(), R"({"recipient_id":"u2","body":"Voy para allá"})");
    EXPECT_EQ(state().value().at(0).id, QStringLiteral("c1"));
    // At least 2 rather than exactly 2: the reloaded thread holds an unread message, and marking
    // it can reload the inbox once more.
    ASSERT_TRUE(spinUntil([&] { return count("GET", "/messages/conversations") >= 2; }));
}

TEST_F(Thread, AFailedSendPassesOnWithoutEndingTheSessionAndTheNextLoadEndsIt)
{
    open();
    // Replaces the success answer from SetUp(). A 401 on the send is thrown to the caller and
    // leaves the session alone; the same 401 on a load ends it.
    server.on("POST", "/messages", FakeResponse::error(401, "not_authenticated", "Inicia sesión de nuevo."));
    EXPECT_THROW(finish(container->notifier(provider())->send(QStringLiteral("Hola"))), ApiFailure);
    EXPECT_FALSE(sessionEnded());
    historyAnswers.push_back(FakeResponse::error(401, "not_authenticated", "Inicia sesión de nuevo."));
    tick();
    EXPECT_TRUE(sessionEnded());
}

TEST_F(Thread, AReloadAfterASendThatIsMalformedIsReportedBesideTheSentMessage)
{
    open();
    // An object where a list is expected. The message has already gone out, so send() must not
    // throw: a caller that took this for a failed send might send it twice.
    historyAnswers.push_back(FakeResponse::json(200, "{}"));
    const auto outcome = finish(container->notifier(provider())->send(QStringLiteral("Hola")));
    EXPECT_EQ(count("POST", "/messages"), 1);
    ASSERT_FALSE(outcome.reloaded());
    EXPECT_THROW(std::rethrow_exception(outcome.reloadFailure), ReadError);
}

} // namespace

namespace {

// The two messages of allRead plus the sent one, so a size of 3 or 2 tells the newer answer from
// the older.
const QByteArray withSent = R"([{"id":"c1","body":"Hola","created_at":"2026-03-02T08:00:00Z",
    "read_at":"2026-03-02T08:01:00Z","mine":false},{"id":"c2","body":"¿Qué tal?","created_at":"2026-03-02T08:02:00Z","mine":true},
    {"id":"c3","body":"Voy para allá","created_at":"2026-03-02T09:00:00Z","mine":true}])";

// Every failure of the reload after a send comes back beside the sent message: the message went
// out once, the thread stays as it was, and a lost session also ends.
TEST_F(Thread, EveryFailureOfTheReloadAfterASendIsReported)
{
    struct Case
    {
        const char *name;
        FakeResponse reload;
        QString code;
        bool endsSession;
    };
    const std::vector<Case> cases {
        { "unreachable", FakeResponse::error(503, "server_unavailable", "No hay conexión con el servicio."),
            "server_unavailable", false },
        { "refused", FakeResponse::error(500, "internal", "Algo salió mal."), "internal", false },
        { "session lost", FakeResponse::error(401, "not_authenticated", "Inicia sesión de nuevo."),
            "not_authenticated", true },
    };
    open();
    const auto shown = state().value();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The session-lost case clears the token. Since sessionEnded() needs an absent token,
        // putting it back makes each case start from false.
        tokens->setToken(QStringLiteral("tok-1"));
        // Recorded requests add up over the cases, so each one compares with its own starting
        // count.
        const int sends = count("POST", "/messages");
        historyAnswers.push_back(c.reload);
        const auto outcome = finish(container->notifier(provider())->send(QStringLiteral("Hola")));
        EXPECT_EQ(count("POST", "/messages"), sends + 1);
        ASSERT_FALSE(outcome.reloaded());
        EXPECT_EQ(failureCode(outcome.reloadFailure), c.code);
        EXPECT_EQ(state().value(), shown);
        EXPECT_EQ(sessionEnded(), c.endsSession);
    }
}

// A poll's answer that comes in after a send's reload showed the sent message does not take it
// away again.
TEST_F(Thread, ASlowPollAnswerThatArrivesAfterANewerReloadChangesNothing)
{
    open();
    // The poll asks at 8 s and its answer is held until 9 s.
    network->delayAnswers(TestNetwork::toPath("/messages/with/u2"), 1s);
    scheduler.advance(ThreadController::pollInterval);
    // The server must have answered with the two-message list before `history` changes below;
    // otherwise the held answer would contain the sent message as well and the test would prove
    // nothing.
    ASSERT_TRUE(spinUntil([&] { return historyLoads() == 2; })) << "the poll asked before the send";
    // Lets the send's reload arrive without moving the clock, while the poll's answer stays held.
    network->clearDelays();
    history = withSent;
    const auto outcome = finish(container->notifier(provider())->send(QStringLiteral("Voy para allá")));
    EXPECT_TRUE(outcome.reloaded());
    ASSERT_EQ(state().value().size(), 3u);
    const size_t published = states.size();

    scheduler.advance(1s); // the poll's old answer arrives
    ASSERT_TRUE(spinUntil([&] { return network->delivered() == 1; }));
    drainEvents();
    EXPECT_EQ(state().value().size(), 3u) << "the sent message stays";
    // An unchanged size could hide a repeated publication of the same list; the number of recorded
    // states would reveal it.
    EXPECT_EQ(states.size(), published) << "the overtaken answer publishes nothing";
    EXPECT_TRUE(spinUntil([&] { return pollArmedOrGone(); })) << "the poll goes on";
}

// One load at a time: while a tick's load waits, the next tick is not armed.
TEST_F(Thread, TheNextTickIsArmedOnlyWhenTheLoadEnds)
{
    open();
    // Longer than the 8 s interval, so a poll that armed its timer at the start of a load would
    // ask again at 16 s.
    network->delayAnswers(TestNetwork::toPath("/messages/with/u2"), 9s);
    const int before = network->started();
    scheduler.advance(ThreadController::pollInterval);
    EXPECT_EQ(network->started(), before + 1);
    scheduler.advance(ThreadController::pollInterval); // 16 s: the first answer is still held
    EXPECT_EQ(network->started(), before + 1) << "no second load while the first one waits";
    scheduler.advance(1s); // 17 s: the answer arrives, the next tick is armed
    ASSERT_TRUE(spinUntil([&] { return network->delivered() == 1; }));
    ASSERT_TRUE(spinUntil([&] { return pollArmedOrGone(); }));
    // tick() does not move the clock while it waits for the answer, so a held answer would keep it
    // from finishing. The second load then starts at 25 s, 8 s after the first one ended.
    network->clearDelays();
    tick();
    EXPECT_EQ(network->started(), before + 2);
}

} // namespace
