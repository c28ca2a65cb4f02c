// The notice watcher with the real API clients against a scripted service, time moved by hand.
#include "WatcherFixture.h"

#include "features/meetings/application/MeetingsController.h"
#include "features/messages/application/ThreadController.h"
#include "features/tasks/application/TasksController.h"

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

namespace {

// Drives the notice watcher through rounds of polling and checks which requests it sends and which
// notices, sounds and provider rebuilds follow. A typical test fills the lists in service, starts
// the watcher, waits with settle(n) for the n-th check, then changes the lists and moves scheduler
// on by 30 s, so that the second round is compared with the first. Tests that loop over rows drop
// their references and flush the container's releases, so that each row gets a watcher that
// remembers nothing. The list below is the request order of one full check.
const QList<QByteArray> fullCheck { "/tasks", "/meetings", "/messages/unread", "/notifications" };

class Watcher : public WatcherTest
{ };

// start sends the first round without waiting for the timer; after that the rounds are 30 s apart.
// 29 s add nothing to the first 4 requests, and one second more brings the next 4.
TEST_F(Watcher, ChecksAtOnceAndEveryThirtySeconds)
{
    watcher()->start(true, true);
    settle(1);
    EXPECT_EQ(paths(), fullCheck);
    scheduler.advance(29s);
    drainEvents();
    EXPECT_EQ(server.requestCount(), 4);
    scheduler.advance(1s);
    settle(2);
    EXPECT_EQ(paths(), fullCheck + fullCheck);
    scheduler.advance(30s);
    settle(3);
    EXPECT_EQ(paths(), fullCheck + fullCheck + fullCheck);
    for (const auto &r : server.requests())
        EXPECT_EQ(r.header("Authorization"), "Bearer tok-1");
}

// work opens the tasks and meetings steps. messages counts only together with work, as the third
// row shows: work=false with messages=true still asks for notifications alone.
TEST_F(Watcher, WhatEachAccountIsAskedFor)
{
    struct Row
    {
        bool work, messages;
        QList<QByteArray> asked;
    };
    const Row rows[] = {
        { true, true, fullCheck },
        { true, false, { "/tasks", "/meetings", "/notifications" } },
        { false, true, { "/notifications" } }, // the personal space
        { false, false, { "/notifications" } },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "work=" << row.work << " messages=" << row.messages);
        // Letting go of the reference is not enough: flushReleases carries out the release, so
        // that watcher() builds a new one and settle counts from 1 again.
        watcherKeep.reset();
        container->flushReleases();
        server.clearRequests();
        watcher()->start(row.work, row.messages);
        settle(1);
        EXPECT_EQ(paths(), row.asked);
    }
}

// A second start replaces the timer and the flags of the first. Both starts check at once, hence
// settle(2), yet a single tick stays pending and the next round follows the later flags:
// work=false, so one request.
TEST_F(Watcher, TwoStartsRunOneTimer)
{
    auto w = watcher();
    w->start(true, true);
    w->start(false, true);
    settle(2);
    EXPECT_EQ(scheduler.pendingCount(), 1); // the tick; no request is out
    EXPECT_FALSE(w->work());
    server.clearRequests();
    scheduler.advance(30s);
    settle(3);
    EXPECT_EQ(paths(), QList<QByteArray> { "/notifications" });
    EXPECT_EQ(scheduler.pendingCount(), 1);
}

// Tasks, meetings and the unread count need something to compare with, so their first answers just
// become the baseline: 3 unread messages raise nothing. Service notifications are announced from
// the first answer on, because the seen set starts empty.
TEST_F(Watcher, FirstCheckAnnouncesOnlyServiceNotifications)
{
    service.tasks = { Service::task("t1", "Pedido de harina", "high") };
    service.meetings = { Service::meeting("m1", "Reunión semanal") };
    service.unread = 3;
    service.notices = { Service::notice("n1", "reminder", "Recordatorio", "Llamar a la gestoría"),
        Service::notice("n2", "meeting", "Tu reunión empieza pronto", "A las 10:00") };
    watcher()->start(true, true);
    settle(1);
    // raised() gives one line per notice, oldest first: kind, title, message and the service's id,
    // with - for a missing part.
    EXPECT_EQ(raised(),
        QStringList({ "reminder|Recordatorio|Llamar a la gestoría|n1",
            "meeting|Tu reunión empieza pronto|A las 10:00|n2" }));
    // Every service notification sounds like a meeting, whatever its kind.
    EXPECT_EQ(sounds->played, (std::vector { KivoSound::meeting, KivoSound::meeting }));
}

// Newness goes by id, not by position or content: t2 stands before the known t1 in the answer and
// t3 after it, and both are announced. Priority picks the form: low gives a plain task notice,
// high a warning with the urgent sound.
TEST_F(Watcher, NewWorkBecomesNotices)
{
    service.tasks = { Service::task("t1", "Vieja") };
    service.meetings = { Service::meeting("m1", "Vieja") };
    service.unread = 1;
    watcher()->start(true, true);
    settle(1);
    EXPECT_TRUE(raised().isEmpty());
    service.tasks = { Service::task("t2", "Inventario", "low"), Service::task("t1", "Vieja", "high"),
        Service::task("t3", "Llamar al técnico", "high") };
    service.meetings = { Service::meeting("m2", "Cata de panes"), Service::meeting("m1", "Vieja") };
    service.unread = 2;
    scheduler.advance(30s);
    settle(2);
    // The task that turned high is not announced again: its id is known.
    EXPECT_EQ(raised(),
        QStringList({ "task|Nueva tarea|Inventario|-", "warning|Tarea prioritaria|Llamar al técnico|-",
            "meeting|Nueva reunión|Cata de panes|-", "message|-|Tienes un mensaje nuevo|-" }));
    // The message notice carries no title of its own (the - above); shownTitle supplies one. It
    // was raised last and sits at the front, so notices is kept newest first.
    EXPECT_EQ(state().notices.front()->shownTitle(), QStringLiteral("Mensaje nuevo"));
    // Several new items: several notices and sounds, each sound replacing the last.
    EXPECT_EQ(sounds->played,
        (std::vector { KivoSound::task, KivoSound::urgent, KivoSound::meeting, KivoSound::message }));
    EXPECT_EQ(state().queue.size(), 4u);
    EXPECT_EQ(state().stage, AssistantStage::notice);
}

// The baseline follows the answers down as well as up. With 5, 4, 6 the drop sets it to 4 and the
// rise gives 6 - 4 = 2; measured from the highest count it would be 1. The last row shows that an
// equal or falling count is silent.
TEST_F(Watcher, UnreadRisesAreCountedFromTheLastAnswer)
{
    struct Row
    {
        std::vector<qint64> counts;
        QStringList raised;
    };
    const Row rows[] = {
        { { 2, 5 }, { "Tienes 3 mensajes nuevos" } },
        { { 5, 4, 6 }, { "Tienes 2 mensajes nuevos" } },
        { { 0, 1, 1, 0 }, { "Tienes un mensaje nuevo" } },
    };
    for (const Row &row : rows) {
        watcherKeep.reset();
        // keep holds the assistant's controller and with it the notices of the previous row;
        // dropping it along with the watcher makes state() start empty.
        keep.reset();
        container->flushReleases();
        controller()->welcomeFinished();
        int checks = 0;
        for (qint64 c : row.counts) {
            service.unread = c;
            if (checks == 0)
                watcher()->start(true, true);
            else
                scheduler.advance(30s);
            settle(++checks);
        }
        QStringList messages;
        for (const auto &n : state().notices)
            messages.prepend(n->message);
        EXPECT_EQ(messages, row.raised);
    }
}

// The steps of a check fail separately: with /tasks answering 500, the known ids stay {t1} and the
// meetings step still announces m1. Once the answers are good again, t2 differs from that old
// baseline and is announced, a round late but not lost.
TEST_F(Watcher, AFailedStepKeepsItsBaselineAndTheOthersRun)
{
    service.tasks = { Service::task("t1", "Vieja") };
    watcher()->start(true, true);
    settle(1);
    service.fail["/tasks"] = FakeResponse::error(500, "server_error", "Falló");
    service.tasks = { Service::task("t1", "Vieja"), Service::task("t2", "Creada entre medias") };
    service.meetings = { Service::meeting("m1", "Nueva") };
    scheduler.advance(30s);
    settle(2);
    EXPECT_EQ(raised(), QStringList({ "meeting|Nueva reunión|Nueva|-" }));
    EXPECT_EQ(paths().mid(4), fullCheck);
    EXPECT_EQ(tokens->token(), QStringLiteral("tok-1")); // no session ended
    service.fail.clear();
    scheduler.advance(30s);
    settle(3);
    EXPECT_EQ(raised().last(), QStringLiteral("task|Nueva tarea|Creada entre medias|-"));
    EXPECT_EQ(raised().size(), 2);
}

// An answer that cannot be read counts as no answer: nothing is raised for it, not even for the
// entry n9 that lacks its body field, and the new task of the same round still comes through. Each
// row runs three rounds: good, bad, good.
TEST_F(Watcher, BadNotificationAnswersAreSilent)
{
    struct Row
    {
        const char *what;
        FakeResponse answer;
    };
    const Row rows[] = {
        { "not JSON", FakeResponse::text(200, "hola", "application/json") },
        { "HTML 502", FakeResponse::text(502, "<html><body>Bad gateway</body></html>", "text/html") },
        { "no body", FakeResponse::json(200, R"([{"id":"n9","kind":"reminder","title":"T"}])") },
        { "numeric id", FakeResponse::json(200, R"([{"id":9,"kind":"reminder","title":"T","body":"B"}])") },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        watcherKeep.reset();
        keep.reset();
        container->flushReleases();
        controller()->welcomeFinished();
        service.fail.clear();
        service.tasks = { Service::task("t1", "Vieja") };
        service.notices = { Service::notice("n1", "reminder", "Recordatorio", "Antes") };
        watcher()->start(true, true);
        settle(1);
        ASSERT_EQ(raised().size(), 1);
        service.fail["/notifications"] = row.answer;
        service.tasks.push_back(Service::task("t2", "Nueva"));
        scheduler.advance(30s);
        settle(2);
        EXPECT_EQ(raised().size(), 2);
        EXPECT_EQ(raised().last(), QStringLiteral("task|Nueva tarea|Nueva|-"));
        // The seen set stayed: n1 is still known once the answers read again.
        service.fail.clear();
        scheduler.advance(30s);
        settle(3);
        EXPECT_EQ(raised().size(), 2);
    }
}

// A notification that leaves the pending list (snoozed) and comes back is announced again; so is
// every pending one for a new watcher: a watcher remembers only what is pending now, and a new one
// starts having seen nothing.
TEST_F(Watcher, NotificationsThatReturnAreAnnouncedAgain)
{
    service.notices = { Service::notice("n1", "meeting", "Reunión", "Pronto") };
    watcher()->start(false, false);
    settle(1);
    scheduler.advance(30s);
    settle(2);
    EXPECT_EQ(raised().size(), 1);
    // An empty answer clears the seen set, which a failed one does not; n1 therefore counts as new
    // when it comes back.
    service.notices.clear();
    scheduler.advance(30s);
    settle(3);
    service.notices = { Service::notice("n1", "meeting", "Reunión", "Pronto") };
    scheduler.advance(30s);
    settle(4);
    EXPECT_EQ(raised().size(), 2);
    watcherKeep.reset();
    container->flushReleases();
    watcher()->start(false, false);
    settle(1);
    EXPECT_EQ(raised().size(), 3);
}

// Replaces the providers with ones that write a line to log each time they are built. While they
// are watched, an invalidation shows up as another build, in the order in which the watcher causes
// them.
TEST_F(Watcher, InvalidatesWhatShowsTheNewData)
{
    // Shared, because the override lambdas hold it inside the container, which outlives this test
    // body.
    auto log = std::make_shared<QStringList>();
    const auto counted = [log](const char *name) {
        return [log, name](Ref) -> QCoro::Task<qint64> {
            *log << QString::fromLatin1(name);
            co_return 0;
        };
    };
    watcherKeep.reset();
    keep.reset();
    container.reset();
    auto extra = overrides();
    extra.push_back(overrideWith(taskSummaryProvider, [log](Ref) -> QCoro::Task<TaskSummary> {
        *log << QStringLiteral("taskSummary");
        co_return TaskSummary {};
    }));
    extra.push_back(overrideFamily(tasksControllerProvider,
        std::function<std::shared_ptr<TasksController>(Ref &, const TaskView &)>([log](Ref &ref, const TaskView &v) {
            *log << QStringLiteral("tasks:") + wire(v);
            return std::make_shared<TasksController>(ref, v, TasksController::Value::loading());
        })));
    extra.push_back(overrideFamily(meetingsControllerProvider,
        std::function<std::shared_ptr<MeetingsController>(Ref &, const MeetingView &)>(
            [log](Ref &ref, const MeetingView &v) {
                *log << QStringLiteral("meetings:") + wire(v);
                return std::make_shared<MeetingsController>(ref, v, MeetingsController::Value::loading());
            })));
    extra.push_back(overrideWith(unreadMessagesProvider, counted("unread")));
    extra.push_back(overrideWith(conversationsProvider, [log](Ref) -> QCoro::Task<std::vector<Conversation>> {
        *log << QStringLiteral("conversations");
        co_return std::vector<Conversation> {};
    }));
    container = std::make_unique<ProviderContainer>(extra);
    controller()->welcomeFinished();
    std::vector<Subscription> views;
    views.push_back(container->watch(taskSummaryProvider, [](const auto &) { }));
    views.push_back(container->watch(tasksControllerProvider(TaskView::mine), [](const auto &) { }));
    views.push_back(container->watch(meetingsControllerProvider(MeetingView::upcoming), [](const auto &) { }));
    views.push_back(container->watch(unreadMessagesProvider, [](const auto &) { }));
    views.push_back(container->watch(conversationsProvider, [](const auto &) { }));
    watcher()->start(true, true);
    settle(1);
    log->clear();
    service.tasks = { Service::task("t1", "A"), Service::task("t2", "B") };
    service.meetings = { Service::meeting("m1", "C") };
    service.unread = 4;
    service.notices = { Service::notice("n1", "reminder", "R", "S") };
    scheduler.advance(30s);
    settle(2);
    EXPECT_EQ(raised().size(), 5) << raised().join(QLatin1Char(';')).toStdString() << " " << paths().join(' ').toStdString();
    // Each new task invalidates the summary and the list, hence the pair twice; the meeting and
    // the messages follow. The service notification n1 adds no line.
    EXPECT_EQ(*log,
        QStringList({ "taskSummary", "tasks:mine", "taskSummary", "tasks:mine", "meetings:upcoming", "unread",
            "conversations" }));
    views.clear();
}

// Releases the watcher in the middle of a round. The steps run one after another, so with /tasks
// held back the round stands at its first request (4 + 1 = 5); if the watcher went on after its
// release, /meetings would make it 6.
TEST_F(Watcher, ReleasedWhileAnAnswerIsOutRaisesNothing)
{
    service.tasks = { Service::task("t1", "A") };
    watcher()->start(true, true);
    settle(1);
    service.tasks.push_back(Service::task("t2", "B"));
    service.notices = { Service::notice("n1", "reminder", "R", "S") };
    server.on("GET", "/tasks", [this](const RecordedRequest &) {
        return FakeResponse::json(200, Service::list(service.tasks)).after(150ms);
    });
    auto held = watcher();
    scheduler.advance(30s);
    ASSERT_TRUE(server.waitForRequests(5));
    watcherKeep.reset();
    held.reset();
    container->flushReleases();
    EXPECT_FALSE(container->exists(noticeWatcherProvider));
    // The held answer arrives after the release: nothing follows it.
    drainEvents();
    (void)spinUntil([] { return false; }, 400); // the held answer (150 ms) comes and goes
    EXPECT_EQ(server.requestCount(), 5);
    scheduler.advance(60s); // no tick is left
    drainEvents();
    EXPECT_EQ(server.requestCount(), 5);
    EXPECT_TRUE(raised().isEmpty());
    EXPECT_TRUE(sounds->played.empty());
}

// Two checks overlap and their answers cross: the older answer is dropped, so no baseline rolls
// back and nothing is announced twice. The first check's request reaches the service first and is
// answered late with the old list; the second is answered at once with the new one.
TEST_F(Watcher, CrossedAnswersAnnounceEachItemOnce)
{
    struct Row
    {
        const char *source;
        bool work;
        QByteArray path;
        QByteArray before, after; // the old and the new answer
        QStringList raised;
    };
    // For tasks, applying the late list would set the known ids back to {t1}, and the next round
    // would announce t2 again. For notifications the late list with n1 would follow the empty one,
    // and n1 would count as returned.
    const Row rows[] = {
        { "tasks", true, "/tasks", Service::list({ Service::task("t1", "A") }),
            Service::list({ Service::task("t1", "A"), Service::task("t2", "B") }), { "task|Nueva tarea|B|-" } },
        { "notifications", false, "/notifications", Service::list({ Service::notice("n1", "reminder", "R", "S") }),
            "[]", { "reminder|R|S|n1" } },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.source);
        watcherKeep.reset();
        keep.reset();
        container->flushReleases();
        controller()->welcomeFinished();
        server.clearRequests();
        service.tasks = { Service::task("t1", "A") };
        service.notices = row.work ? std::vector<Json> {} : std::vector { Service::notice("n1", "reminder", "R", "S") };
        auto w = watcher();
        w->start(row.work, false);
        settle(1);
        int calls = 0;
        server.on("GET", row.path, [&](const RecordedRequest &) {
            if (++calls == 1)
                return FakeResponse::json(200, row.before).after(300ms);
            return FakeResponse::json(200, row.after);
        });
        const int sent = server.requestCount();
        launch([w] { return w->check(); });
        // The handler tells the two requests apart by arrival alone, so the second check may start
        // only once the first request is in.
        ASSERT_TRUE(server.waitForRequests(sent + 1));
        launch([w] { return w->check(); });
        // Three checks by now: the one from start and the two launched here.
        settle(3);
        EXPECT_EQ(calls, 2);
        // Later answers compare with the newest one applied.
        server.on("GET", row.path, FakeResponse::json(200, row.after));
        scheduler.advance(30s);
        settle(4);
        EXPECT_EQ(raised(), row.raised);
    }
}

} // namespace
