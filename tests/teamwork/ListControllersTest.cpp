// The tasks, meetings and team controllers: first load, changes that reload and publish without a
// loading state, the counters invalidated after a change, a reload that fails after a change that
// went through, and the lost session that ends before the failure passes on.
#include "TeamworkFixture.h"

#include "core/network/ApiFailure.h"
#include "features/meetings/application/MeetingsController.h"
#include "features/tasks/application/TasksController.h"
#include "features/team/application/TeamController.h"

#include <set>

using namespace kivo;
using namespace kivo::test;

namespace {

// Answers with one task per id, in the order given, and the title made from the id. The tests tell
// lists apart by their first id, so the other fields only need to be readable.
QByteArray taskList(std::initializer_list<const char *> ids)
{
    Json list = Json::array();
    for (const char *id : ids)
        list.push_back({ { "id", id }, { "title", std::string("Tarea ") + id }, { "description", "" },
            { "priority", "medium" }, { "status", "pending" }, { "due_at", nullptr },
            { "assignees", Json::array() }, { "can_edit", true }, { "can_change_status", true } });
    return QByteArray::fromStdString(list.dump());
}

QByteArray meetingList(std::initializer_list<const char *> ids)
{
    Json list = Json::array();
    for (const char *id : ids)
        list.push_back({ { "id", id }, { "title", std::string("Reunión ") + id }, { "description", "" },
            { "starts_at", "2026-03-05T10:00:00Z" }, { "location", "Sala 1" }, { "reminder_minutes", 10 },
            { "organizer", { { "id", "u1" }, { "display_name", "Lucía" } } },
            { "participants", Json::array() }, { "can_edit", true } });
    return QByteArray::fromStdString(list.dump());
}

// The counters' answer is the same each time, so the tests detect a reload by counting requests,
// not by looking at the numbers.
const QByteArray taskSummary
    = R"({"all":1,"pending":1,"completed":0,"priority":0,"mine":0,"can_create":true})";
const QByteArray meetingSummary = R"({"upcoming":1,"today":0,"can_create":true})";

// What differs between the two list controllers.
struct TasksSide
{
    using Controller = TasksController;
    static const auto &provider() { return tasksControllerProvider(TaskView::pending); }
    static const auto &summary() { return taskSummaryProvider; }
    static constexpr const char *listTarget = "/tasks?view=pending";
    static constexpr const char *summaryTarget = "/tasks/summary";
    // Has to agree with the id set in change() below, since the request path is built from that
    // id.
    static constexpr const char *changeTarget = "/tasks/t1/status";
    static QByteArray list(std::initializer_list<const char *> ids) { return taskList(ids); }
    static QByteArray summaryAnswer() { return taskSummary; }
    // Returns the running change without waiting for it. Tests that need the change in flight hold
    // on to this task and finish it later.
    static QCoro::Task<ChangeOutcome<>> change(Controller &c)
    {
        Task t;
        t.id = QStringLiteral("t1");
        return c.setStatus(t, TaskStatus::completed);
    }
    // An empty list gives an empty id, so a comparison fails plainly instead of reading the front
    // of an empty vector.
    static QString firstId(const std::vector<Task> &l) { return l.empty() ? QString() : l.front().id; }
};

struct MeetingsSide
{
    using Controller = MeetingsController;
    static const auto &provider() { return meetingsControllerProvider(MeetingView::upcoming); }
    static const auto &summary() { return meetingSummaryProvider; }
    static constexpr const char *listTarget = "/meetings?view=upcoming";
    // Requests are counted by their full target, so the counters are only found when the
    // controller sends an offset of sixty minutes.
    static constexpr const char *summaryTarget = "/meetings/summary?tz_offset_minutes=60";
    static constexpr const char *changeTarget = "/meetings/m1/cancel";
    static QByteArray list(std::initializer_list<const char *> ids) { return meetingList(ids); }
    static QByteArray summaryAnswer() { return meetingSummary; }
    static QCoro::Task<ChangeOutcome<>> change(Controller &c)
    {
        Meeting m;
        m.id = QStringLiteral("m1");
        return c.cancel(m);
    }
    static QString firstId(const std::vector<Meeting> &l) { return l.empty() ? QString() : l.front().id; }
};

// Runs the same tests against both controllers, with the differences supplied by Side. The
// server's answers come from two queues, one for list loads and one for sends, which a test fills
// just before the step that will use them. As the base depends on Side, the tests reach its
// members through this->.
template<typename Side>
class ListController : public TeamworkTest
{
protected:
    using List = typename Side::Controller::Value;

    // Watches the list and the counters, records every list state, and waits for the first list.
    void open(QByteArray firstList)
    {
        // Handlers are registered by path, so the query is cut off here. The queue is read when a
        // request arrives, which lets a test add answers after open() has returned.
        server.on("GET", QByteArray(Side::listTarget).split('?').front(), [this](const RecordedRequest &) {
            return listAnswers.empty() ? FakeResponse::json(200, "[]") : next(listAnswers);
        });
        server.on("GET", QByteArray(Side::summaryTarget).split('?').front(),
            [](const RecordedRequest &) { return FakeResponse::json(200, Side::summaryAnswer()); });
        // With nothing queued a send succeeds with an empty object, so only the tests about
        // failing sends need to add an answer.
        server.on("POST", "*", [this](const RecordedRequest &) { return next(sendAnswers); });
        // Queued before the list is watched, so that the first load finds it and not the empty
        // default.
        listAnswers.push_back(FakeResponse::json(200, firstList));
        listSub = container->listen(
            Side::provider(), [this](const List &, const List &next) { states.push_back(next); });
        // The counters must be watched for an invalidation to cause a new request that the tests
        // can count.
        summarySub = container->watch(Side::summary(), [](const auto &) {});
        ASSERT_TRUE(spinUntil([&] { return hasData(); }));
        // Waiting for both loads gives each test the same start: one list request and one counters
        // request. The tests' later counts of 1 or 2 build on this.
        ASSERT_TRUE(spinUntil([&] { return count(Side::summaryTarget) == 1; }));
        // Drops the states of the first load, so that a test finds only what its own steps
        // published.
        states.clear();
    }
    static FakeResponse next(std::deque<FakeResponse> &q)
    {
        if (q.empty())
            return FakeResponse::json(200, "{}");
        FakeResponse r = q.front();
        q.pop_front();
        return r;
    }
    // A value alone does not mean the load is over, because the old list stays available during a
    // reload.
    bool hasData() { return current().hasValue() && !current().isLoading(); }
    List current() { return container->read(Side::provider()); }
    QString firstId() { return Side::firstId(current().value()); }
    // Compares the whole target including the query, so another view of the same path is not
    // counted.
    int count(const char *target)
    {
        return int(std::count_if(server.requests().begin(), server.requests().end(),
            [&](const RecordedRequest &r) { return r.target == target; }));
    }
    auto controller() { return container->notifier(Side::provider()); }

    std::deque<FakeResponse> listAnswers, sendAnswers;
    std::vector<List> states;
    // Held for the length of the test to keep both providers watched. Cancelling them is how a
    // test leaves the screen.
    Subscription listSub, summarySub;
};

using Sides = ::testing::Types<TasksSide, MeetingsSide>;
TYPED_TEST_SUITE(ListController, Sides);

// The new list is published in one step when the reload is done, and only then are the counters
// invalidated.
TYPED_TEST(ListController, AChangePublishesTheReloadedListWithoutLoadingAndThenReloadsTheCounters)
{
    this->open(TypeParam::list({ "a" }));
    // The new row comes first, so firstId() changes from "a" to "b" once the reloaded list is in
    // place.
    this->listAnswers.push_back(FakeResponse::json(200, TypeParam::list({ "b", "a" })));
    const ChangeOutcome<> outcome = finish(TypeParam::change(*this->controller()));
    EXPECT_TRUE(outcome.reloaded());
    EXPECT_EQ(this->firstId(), QStringLiteral("b"));
    ASSERT_TRUE(spinUntil([&] { return this->count(TypeParam::summaryTarget) == 2; }));
    // Gives a second invalidation the chance to show up. Without it the count could be checked too
    // early and pass at 2.
    drainEvents();
    EXPECT_EQ(this->count(TypeParam::summaryTarget), 2) << "invalidated exactly once";
    ASSERT_EQ(this->states.size(), 1u) << "one publication, no loading state in between";
    EXPECT_FALSE(this->states[0].isLoading());
    // The send, the reload, then the counters.
    const auto &r = this->server.requests();
    // Two requests from open() and three from the change. The order is checked from the end
    // because the first two may arrive either way round.
    ASSERT_GE(r.size(), 5u);
    EXPECT_EQ(r[r.size() - 3].target, QByteArray(TypeParam::changeTarget));
    EXPECT_EQ(r[r.size() - 2].target, QByteArray(TypeParam::listTarget));
    EXPECT_EQ(r[r.size() - 1].target, QByteArray(TypeParam::summaryTarget));
}

TYPED_TEST(ListController, AFailedSendChangesNothingAndPassesTheFailureOn)
{
    this->open(TypeParam::list({ "a" }));
    this->sendAnswers.push_back(
        FakeResponse::error(503, "server_unavailable", "No hay conexión con el servicio."));
    // A failed send leaves as an exception, unlike a failed reload, which comes back inside the
    // outcome.
    try {
        finish(TypeParam::change(*this->controller()));
        ADD_FAILURE() << "no failure";
    } catch (const ApiFailure &f) {
        EXPECT_EQ(f.code(), QStringLiteral("server_unavailable"));
    }
    // The checks below are about things that must not happen, so pending events have to run first.
    drainEvents();
    EXPECT_EQ(this->firstId(), QStringLiteral("a"));
    EXPECT_TRUE(this->states.empty());
    EXPECT_EQ(this->count(TypeParam::listTarget), 1) << "no reload";
    EXPECT_EQ(this->count(TypeParam::summaryTarget), 1) << "counters not invalidated";
    EXPECT_FALSE(this->sessionEnded());
}

// Once the server has accepted the change, a failing reload must not look like a failed change, or
// the caller might send it again. The failure travels in reloadFailure and the call returns
// normally.
TYPED_TEST(ListController, AReloadThatFailsAfterTheChangeIsReportedBesideTheSuccess)
{
    this->open(TypeParam::list({ "a" }));
    // Only the list answer fails. The send queue is empty, so the change itself gets the default
    // success.
    this->listAnswers.push_back(FakeResponse::error(500, "internal", "Algo salió mal."));
    const ChangeOutcome<> outcome = finish(TypeParam::change(*this->controller()));
    ASSERT_FALSE(outcome.reloaded());
    EXPECT_EQ(failureCode(outcome.reloadFailure), QStringLiteral("internal"));
    EXPECT_EQ(this->count(TypeParam::changeTarget), 1) << "the change went through once";
    drainEvents();
    EXPECT_EQ(this->firstId(), QStringLiteral("a")) << "the old list stays";
    EXPECT_TRUE(this->states.empty());
    EXPECT_EQ(this->count(TypeParam::summaryTarget), 1) << "counters not invalidated";
}

TYPED_TEST(ListController, ALostSessionEndsBeforeTheFailurePassesOn)
{
    this->open(TypeParam::list({ "a" }));
    this->sendAnswers.push_back(FakeResponse::error(401, "not_authenticated", "Inicia sesión de nuevo."));
    bool endedWhenFailed = false;
    try {
        finish(TypeParam::change(*this->controller()));
    } catch (const ApiFailure &f) {
        EXPECT_EQ(f.code(), QStringLiteral("not_authenticated"));
        // Read inside the handler on purpose: a check after it could not tell whether the session
        // ended before or after the failure reached the caller. The flag also stays false if
        // nothing is thrown.
        endedWhenFailed = this->sessionEnded();
    }
    EXPECT_TRUE(endedWhenFailed);
    EXPECT_EQ(this->expirations(), 1);
}

// Here the send succeeds and the reload gets the 401, so nothing is thrown, yet the session still
// ends, and just once.
TYPED_TEST(ListController, ALostSessionOnTheReloadEndsItAndIsReported)
{
    this->open(TypeParam::list({ "a" }));
    this->listAnswers.push_back(FakeResponse::error(401, "not_authenticated", "Inicia sesión de nuevo."));
    const ChangeOutcome<> outcome = finish(TypeParam::change(*this->controller()));
    EXPECT_EQ(failureCode(outcome.reloadFailure), QStringLiteral("not_authenticated"));
    EXPECT_TRUE(this->sessionEnded());
    EXPECT_EQ(this->expirations(), 1);
}

// Skips open(), because the token has to be gone before the first load starts. The error is
// produced without asking the server, as the request count of zero shows.
TYPED_TEST(ListController, AFirstLoadWithoutATokenEndsTheSessionAndShowsTheError)
{
    this->tokens->setToken(std::nullopt);
    Subscription s = this->container->watch(TypeParam::provider(), [](const auto &) {});
    ASSERT_TRUE(spinUntil([&] { return !this->current().isLoading(); }));
    EXPECT_EQ(failureCode(this->current().error()), QStringLiteral("not_authenticated"));
    EXPECT_EQ(this->expirations(), 1);
    EXPECT_EQ(this->server.requestCount(), 0);
}

TYPED_TEST(ListController, AChangeThatEndsAfterTheScreenWasLeftPublishesNothing)
{
    this->open(TypeParam::list({ "a" }));
    // The delay keeps the reload in flight while the subscriptions are cancelled below.
    this->listAnswers.push_back(
        FakeResponse::json(200, TypeParam::list({ "b" })).after(std::chrono::milliseconds(100)));
    // Taken before the provider is released and kept to the end, since the change goes on running
    // on this controller afterwards.
    auto controller = this->controller();
    auto change = TypeParam::change(*controller);
    ASSERT_TRUE(spinUntil([&] { return this->count(TypeParam::listTarget) == 2; }));
    this->listSub.cancel();
    this->summarySub.cancel();
    // Carries out the release now, so the answer is certain to arrive after the provider is gone.
    // The assertion below confirms that order.
    this->container->flushReleases();
    ASSERT_FALSE(this->container->exists(TypeParam::provider()));
    // The reload itself went well, so the outcome says so even though there was no longer anywhere
    // to publish the list.
    EXPECT_TRUE(finish(std::move(change)).reloaded());
    drainEvents();
    EXPECT_TRUE(this->states.empty());
    EXPECT_EQ(this->count(TypeParam::summaryTarget), 1);
}

TYPED_TEST(ListController, AnInvalidationReloadsAndKeepsTheOldListMeanwhile)
{
    this->open(TypeParam::list({ "a" }));
    this->listAnswers.push_back(FakeResponse::json(200, TypeParam::list({ "c" })));
    this->container->invalidate(TypeParam::provider());
    // Checked without running events, so the loading state has to be published within the
    // invalidate call itself.
    ASSERT_FALSE(this->states.empty());
    EXPECT_TRUE(this->states.front().isLoading());
    EXPECT_TRUE(this->states.front().hasValue()) << "the old list stays while it reloads";
    // Both conditions are needed: the old list counts as a value during the reload, and the new id
    // shows that the second answer was used.
    ASSERT_TRUE(spinUntil([&] { return this->hasData() && this->firstId() == "c"; }));
}

// Two changes one after the other: the first one's reload answers last, with the older list, and
// publishes nothing; both changes count as done.
TYPED_TEST(ListController, AReloadOvertakenByANewerOnePublishesNothing)
{
    this->open(TypeParam::list({ "a" }));
    const QString listPath = QString::fromLatin1(QByteArray(TypeParam::listTarget).split('?').front());
    // The delay runs on the test scheduler, so the answer is held until advance() is called,
    // however long the real waiting takes.
    this->network->delayAnswers(TestNetwork::toPath(listPath), std::chrono::seconds(1));
    this->listAnswers.push_back(FakeResponse::json(200, TypeParam::list({ "old" })));
    auto first = TypeParam::change(*this->controller());
    // The first reload must have reached the server before the next answer is queued, so that it
    // takes "old" and the second one takes "new".
    ASSERT_TRUE(spinUntil([&] { return this->count(TypeParam::listTarget) == 2; }));
    // Applies to requests made from here on. The answer already held back still waits for the
    // scheduler.
    this->network->clearDelays();
    this->listAnswers.push_back(FakeResponse::json(200, TypeParam::list({ "new", "old" })));
    EXPECT_TRUE(finish(TypeParam::change(*this->controller())).reloaded());
    EXPECT_EQ(this->firstId(), QStringLiteral("new"));
    // Remembered so the end of the test can show that the late answer added no state at all, not
    // even one with the same list.
    const size_t published = this->states.size();

    this->scheduler.advance(std::chrono::seconds(1)); // the first reload's answer arrives
    EXPECT_TRUE(finish(std::move(first)).reloaded());
    drainEvents();
    EXPECT_EQ(this->firstId(), QStringLiteral("new"));
    EXPECT_EQ(this->states.size(), published);
}

class TasksViews : public TeamworkTest
{ };

// Each view has a controller of its own, and a change made through one reloads that one alone,
// even while another is being watched.
TEST_F(TasksViews, AChangeReloadsOnlyItsOwnView)
{
    // Both views share a path, so the handler tells them apart by the end of the query.
    server.on("GET", "/tasks", [](const RecordedRequest &r) {
        return FakeResponse::json(200, taskList({ r.target.endsWith("mine") ? "m" : "p" }));
    });
    server.on("POST", "/tasks", FakeResponse::json(201, "{}"));
    server.on("GET", "/tasks/summary", FakeResponse::json(200, taskSummary));
    Subscription pending = container->watch(tasksControllerProvider(TaskView::pending), [](const auto &) {});
    Subscription mine = container->watch(tasksControllerProvider(TaskView::mine), [](const auto &) {});
    ASSERT_TRUE(spinUntil([&] {
        return container->read(tasksControllerProvider(TaskView::pending)).hasValue()
            && container->read(tasksControllerProvider(TaskView::mine)).hasValue();
    }));
    // Forgets the first loads, so the requests left are the creation and whatever it causes.
    server.clearRequests();
    const auto outcome = finish(
        container->notifier(tasksControllerProvider(TaskView::pending))->create(TaskDraft { "Nueva" }));
    EXPECT_TRUE(outcome.reloaded());
    // The creation and one reload. The "mine" view would add a third, and the counters are not
    // watched here.
    ASSERT_EQ(server.requestCount(), 2);
    EXPECT_EQ(server.requests()[0].target, QByteArray("/tasks"));
    EXPECT_EQ(server.requests()[1].target, QByteArray("/tasks?view=pending"));
}

TEST_F(TasksViews, InvalidatingEveryListReloadsTheWatchedOnes)
{
    server.on("GET", "/tasks", FakeResponse::json(200, taskList({ "a" })));
    Subscription mine = container->watch(tasksControllerProvider(TaskView::mine), [](const auto &) {});
    Subscription upcoming
        = container->watch(meetingsControllerProvider(MeetingView::upcoming), [](const auto &) {});
    server.on("GET", "/meetings", FakeResponse::json(200, meetingList({ "m" })));
    // One first load for each watched list. The two invalidations must then bring the total to
    // exactly four.
    ASSERT_TRUE(spinUntil([&] { return server.requestCount() == 2; }));
    invalidateTaskLists(*container);
    invalidateMeetingLists(*container);
    ASSERT_TRUE(spinUntil([&] { return server.requestCount() == 4; }));
    drainEvents();
    EXPECT_EQ(server.requestCount(), 4) << "only the watched lists load again";
    // The two reloads may arrive in either order, so they are compared as a set.
    const std::set<QByteArray> reloaded { server.requests()[2].target, server.requests()[3].target };
    EXPECT_EQ(reloaded, (std::set<QByteArray> { "/tasks?view=mine", "/meetings?view=upcoming" }));
}

// The server's side of the team is held in members and failMembers. The handler reads both at each
// request, so a test changes them to decide what the next reload will see.
class Team : public TeamworkTest
{
protected:
    void open()
    {
        server.on("GET", "/team/members", [this](const RecordedRequest &) {
            if (failMembers)
                return FakeResponse::error(500, "internal", "Algo salió mal.");
            return FakeResponse::json(200, QByteArray::fromStdString(members.dump()));
        });
        server.on("GET", "/team/settings",
            FakeResponse::json(200, R"({"managers_can_manage_employees":false,"can_manage":true})"));
        // Each POST action gets this same answer, with a member and a temporary password,
        // whichever action was called.
        server.on("POST", "/team/members/*",
            FakeResponse::json(200,
                R"({"member":{"id":"u2","username":"mgarcia","email":null,"display_name":"Mateo García","role":"employee",
                "status":"active","must_change_password":true,"locked":false},"temporary_password":"Kivo-4821-qwer"})"));
        server.on("PATCH", "/team/members/*", FakeResponse::json(200, "{}"));
        sub = container->listen(
            teamControllerProvider, [this](const auto &, const auto &next) { states.push_back(next); });
        ASSERT_TRUE(spinUntil([&] { return container->read(teamControllerProvider).hasValue(); }));
        states.clear();
    }
    Member member(const char *role = "employee")
    {
        // The id matches the one in the server's list and in the request paths. The role is what
        // edit() compares the draft with.
        return Member { "u2", "mgarcia", std::nullopt, "Mateo García", role, true, false, false };
    }
    // The member starts locked, so an unlock that was followed by a reload shows as a visible
    // difference.
    Json members = Json::parse(R"([{"id":"u2","username":"mgarcia","email":null,"display_name":"Mateo García",
        "role":"employee","status":"active","must_change_password":false,"locked":true}])");
    bool failMembers = false;
    std::vector<AsyncValue<TeamData>> states;
    Subscription sub;
};

TEST_F(Team, AnActionReloadsAndPublishesWithoutLoading)
{
    open();
    // Changes the server's list before the action. The published state can only show the member
    // unlocked if the list was really loaded again.
    members[0]["locked"] = false;
    const auto outcome = finish(container->notifier(teamControllerProvider)->unlock(member()));
    EXPECT_TRUE(outcome.reloaded());
    ASSERT_EQ(states.size(), 1u);
    EXPECT_FALSE(states[0].isLoading());
    EXPECT_FALSE(states[0].value().members.at(0).locked);
}

// The password arrives only in the answer to the action, so losing it to a failed reload would
// leave the caller without it. It is returned beside the failure.
TEST_F(Team, ATemporaryPasswordThatArrivedIsReturnedEvenWhenTheReloadFails)
{
    open();
    // Set after open(), so the first load succeeds and only the reload fails.
    failMembers = true;
    const auto outcome = finish(container->notifier(teamControllerProvider)->resetPassword(member()));
    EXPECT_EQ(outcome.value.temporaryPassword, QStringLiteral("Kivo-4821-qwer"));
    EXPECT_EQ(failureCode(outcome.reloadFailure), QStringLiteral("internal"));
    EXPECT_TRUE(states.empty()) << "the team stays as it was";
    // The server's list never changed here, so the check is that the team already loaded is still
    // readable after the failure.
    EXPECT_TRUE(container->read(teamControllerProvider).value().members.at(0).locked);
}

TEST_F(Team, AReloadOvertakenByANewerOnePublishesNothing)
{
    open();
    network->delayAnswers(TestNetwork::toPath("/team/members"), std::chrono::seconds(1));
    auto first = container->notifier(teamControllerProvider)->unlock(member());
    // The list is written out when the server handles the request, so the first reload has to be
    // there before members changes. Its held answer then says locked, and the second one says
    // unlocked.
    ASSERT_TRUE(spinUntil([&] { return server.requestsTo("GET", "/team/members").size() == 2; }));
    network->clearDelays();
    members[0]["locked"] = false;
    EXPECT_TRUE(finish(container->notifier(teamControllerProvider)->unlock(member())).reloaded());
    EXPECT_FALSE(container->read(teamControllerProvider).value().members.at(0).locked);
    const size_t published = states.size();

    scheduler.advance(std::chrono::seconds(1)); // the first reload's older answer arrives
    EXPECT_TRUE(finish(std::move(first)).reloaded());
    drainEvents();
    // Publishing the older answer would show the member locked again.
    EXPECT_FALSE(container->read(teamControllerProvider).value().members.at(0).locked);
    EXPECT_EQ(states.size(), published);
}

// The draft's username is never sent, and a missing email goes out as an explicit null. The role
// is left out when it equals the member's current one.
TEST_F(Team, EditSendsTheRoleOnlyWhenItChanged)
{
    open();
    const auto controller = container->notifier(teamControllerProvider);
    // Afterwards the last three requests are the PATCH and the reload's two GETs, for members and
    // settings, which is why the body is looked up third from the end.
    finish(controller->edit(member(), MemberDraft { "ignored", std::nullopt, "Mateo G.", "employee" }));
    EXPECT_EQ(bodyOf(server.requests().at(server.requestCount() - 3)).dump(),
        R"({"display_name":"Mateo G.","email":null})");
    // With the earlier requests gone, the second edit's PATCH is at index 0.
    server.clearRequests();
    finish(controller->edit(
        member(), MemberDraft { "ignored", QStringLiteral("m@example.com"), "Mateo G.", "manager" }));
    EXPECT_EQ(server.requests().at(0).method, QByteArray("PATCH"));
    EXPECT_EQ(server.requests().at(0).target, QByteArray("/team/members/u2"));
    EXPECT_EQ(bodyOf(server.requests().at(0)).dump(),
        R"({"display_name":"Mateo G.","email":"m@example.com","role":"manager"})");
}

TEST_F(Team, ALostSessionEndsBeforeTheFailurePassesOn)
{
    open();
    // Replaces the successful answer registered by open(), so the team loads normally and only the
    // action loses the session.
    server.on(
        "POST", "/team/members/*", FakeResponse::error(401, "not_authenticated", "Inicia sesión de nuevo."));
    bool endedWhenFailed = false;
    try {
        finish(container->notifier(teamControllerProvider)->disable(member()));
    } catch (const ApiFailure &f) {
        EXPECT_EQ(f.code(), QStringLiteral("not_authenticated"));
        // As in the list tests, the order is proved by reading this while the failure is being
        // handled.
        endedWhenFailed = sessionEnded();
    }
    EXPECT_TRUE(endedWhenFailed);
    EXPECT_EQ(expirations(), 1);
}

} // namespace
