// Every "/personal" request against the fake server, in the zone this program runs in: method,
// target with encoded ids, the offset query on the habit list and check only, the body bytes in key
// order, the headers, the answer read into records; the token rule and the list providers.
#include "personal/SpacesFixture.h"

#include "core/json/ReadError.h"
#include "features/personal/data/PersonalApi.h"

using namespace kivo;
using namespace kivo::test;

namespace {

const QString oddId = QStringLiteral("a/b?c#d");
const QByteArray oddSegment = "a%2Fb%3Fc%23d";

// What depends on the zone: the offset of the manual clock (2 March 2026, 09:00 local) and 18:30 local
// on 5 March 2026 in UTC.
struct Zone
{
    QByteArray offset;
    QByteArray evening;
};

Zone zone()
{
    const QByteArray tz = qgetenv("TZ");
    if (tz == "America/Bogota")
        return { "-300", "2026-03-05T23:30:00.000Z" };
    if (tz == "Asia/Kathmandu")
        return { "345", "2026-03-05T12:45:00.000Z" };
    if (tz == "Europe/Madrid")
        return { "60", "2026-03-05T17:30:00.000Z" };
    return { "0", "2026-03-05T18:30:00.000Z" };
}

std::shared_ptr<PersonalApi> api(ProviderContainer &c)
{
    return c.read(personalApiProvider);
}

std::vector<Contract> contracts()
{
    const Zone z = zone();
    const auto ok = [] { return FakeResponse::json(200, "{}"); };
    const auto gone = [] { return FakeResponse::empty(204); };
    const QByteArray habits = "/personal/habits?tz_offset_minutes=" + z.offset;
    return {
        { "events",
            { FakeResponse::json(200,
                R"([{"id":"e1","title":"Examen de inglés B2","kind":"study","starts_at":"2026-03-05T23:30:00Z"}])") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                const auto events = co_await api(c)->events();
                EXPECT_EQ(events.size(), 1u);
                EXPECT_TRUE(events.at(0).isStudy());
                EXPECT_EQ(events.at(0).startsAt.toUTC(), QDateTime(QDate(2026, 3, 5), QTime(23, 30), Qt::UTC));
            },
            { { "GET", "/personal/events", std::nullopt } } },
        { "create event", { FakeResponse::json(201, "{}") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                co_await api(c)->createEvent(
                    QStringLiteral("Cena con Lucía"), QDateTime(QDate(2026, 3, 5), QTime(18, 30)), false);
            },
            { { "POST", "/personal/events",
                R"({"title":"Cena con Lucía","starts_at":")" + z.evening + R"(","kind":"event"})" } } },
        { "create study session", { FakeResponse::json(201, "{}") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                co_await api(c)->createEvent(
                    QStringLiteral("Repaso"), QDateTime(QDate(2026, 3, 5), QTime(18, 30)), true);
            },
            { { "POST", "/personal/events",
                R"({"title":"Repaso","starts_at":")" + z.evening + R"(","kind":"study"})" } } },
        { "delete event", { gone() },
            [](ProviderContainer &c) -> QCoro::Task<> { co_await api(c)->deleteEvent(oddId); },
            { { "DELETE", "/personal/events/" + oddSegment, std::nullopt } } },
        { "notes", { FakeResponse::json(200, R"([{"id":"n1","title":"Compra","body":""}])") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                const auto notes = co_await api(c)->notes();
                EXPECT_EQ(notes.at(0), (Note { "n1", "Compra", "" }));
            },
            { { "GET", "/personal/notes", std::nullopt } } },
        { "create note", { FakeResponse::json(201, "{}") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                co_await api(c)->createNote(QStringLiteral("Compra"), QStringLiteral("Pan \"integral\""));
            },
            { { "POST", "/personal/notes", R"({"title":"Compra","body":"Pan \"integral\""})" } } },
        { "update note", { ok() },
            [](ProviderContainer &c) -> QCoro::Task<> {
                co_await api(c)->updateNote(oddId, QStringLiteral("Compra"), QString());
            },
            { { "PATCH", "/personal/notes/" + oddSegment, R"({"title":"Compra","body":""})" } } },
        { "delete note", { gone() },
            [](ProviderContainer &c) -> QCoro::Task<> { co_await api(c)->deleteNote(oddId); },
            { { "DELETE", "/personal/notes/" + oddSegment, std::nullopt } } },
        { "habits",
            { FakeResponse::json(200, R"([{"id":"h1","name":"Agua","frequency":"daily","active":true,"done_today":false}])") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                const auto habits = co_await api(c)->habits();
                EXPECT_EQ(habits.at(0), (Habit { "h1", "Agua", "daily", true, false }));
            },
            { { "GET", habits, std::nullopt } } },
        { "create habit", { FakeResponse::json(201, "{}") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                co_await api(c)->createHabit(QStringLiteral("Leer"), QStringLiteral("weekly"));
            },
            { { "POST", "/personal/habits", R"({"name":"Leer","frequency":"weekly"})" } } },
        { "pause habit", { ok() },
            [](ProviderContainer &c) -> QCoro::Task<> { co_await api(c)->setHabitActive(oddId, false); },
            { { "PATCH", "/personal/habits/" + oddSegment, R"({"active":false})" } } },
        { "resume habit", { ok() },
            [](ProviderContainer &c) -> QCoro::Task<> { co_await api(c)->setHabitActive(oddId, true); },
            { { "PATCH", "/personal/habits/" + oddSegment, R"({"active":true})" } } },
        { "check habit", { FakeResponse::json(200, "[1,2]") }, // the answer is ignored, whatever it holds
            [](ProviderContainer &c) -> QCoro::Task<> { co_await api(c)->checkHabit(oddId); },
            { { "POST", "/personal/habits/" + oddSegment + "/check?tz_offset_minutes=" + z.offset, "{}" } } },
        { "goals",
            { FakeResponse::json(200,
                R"([{"id":"g1","title":"Ahorrar","done":false,"target_date":"2026-06-30"},{"id":"g2","title":"B2","done":true}])") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                const auto goals = co_await api(c)->goals();
                EXPECT_EQ(goals.size(), 2u);
                if (goals.size() != 2)
                    co_return;
                EXPECT_EQ(goals[0], (Goal { "g1", "Ahorrar", false }));
                EXPECT_EQ(goals[1], (Goal { "g2", "B2", true }));
            },
            { { "GET", "/personal/goals", std::nullopt } } },
        { "create goal", { FakeResponse::json(201, "{}") },
            [](ProviderContainer &c) -> QCoro::Task<> { co_await api(c)->createGoal(QStringLiteral("Correr 10 km")); },
            { { "POST", "/personal/goals", R"({"title":"Correr 10 km","target_date":null})" } } },
        { "complete goal", { FakeResponse::empty(200) },
            [](ProviderContainer &c) -> QCoro::Task<> { co_await api(c)->completeGoal(oddId); },
            { { "POST", "/personal/goals/" + oddSegment + "/complete", "{}" } } },
        { "delete goal", { gone() },
            [](ProviderContainer &c) -> QCoro::Task<> { co_await api(c)->deleteGoal(oddId); },
            { { "DELETE", "/personal/goals/" + oddSegment, std::nullopt } } },
        { "routines",
            { FakeResponse::json(200, R"([{"id":"r1","name":"Gimnasio","days":[7,1],"at_time":"22:00"}])") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                const auto routines = co_await api(c)->routines();
                EXPECT_EQ(routines.at(0).schedule(), QStringLiteral("D L · 22:00"));
            },
            { { "GET", "/personal/routines", std::nullopt } } },
        { "create routine", { FakeResponse::json(201, "{}") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                std::vector<int> days { 1, 3, 7 }; // named: GCC 12 and braced lists in a co_await
                co_await api(c)->createRoutine(QStringLiteral("Gimnasio"), days, QStringLiteral("07:30"));
            },
            { { "POST", "/personal/routines", R"({"name":"Gimnasio","days":[1,3,7],"at_time":"07:30"})" } } },
        { "delete routine", { gone() },
            [](ProviderContainer &c) -> QCoro::Task<> { co_await api(c)->deleteRoutine(oddId); },
            { { "DELETE", "/personal/routines/" + oddSegment, std::nullopt } } },
    };
}

class PersonalContract : public SpacesApiTest
{ };

TEST_F(PersonalContract, EveryOperationSendsItsRequestAndReadsItsAnswer)
{
    runContracts(contracts());
}

TEST_F(PersonalContract, WithoutAStoredTokenNothingIsSent)
{
    runWithoutToken(contracts());
}

TEST_F(PersonalContract, IdsThatCannotBeASegmentAreRefusedBeforeSending)
{
    const auto p = api(*container);
    for (const QString &id : { QString(), QStringLiteral("."), QStringLiteral("..") }) {
        EXPECT_THROW(await(p->deleteEvent(id)), ApiFailure);
        EXPECT_THROW(await(p->updateNote(id, QStringLiteral("t"), QString())), ApiFailure);
        EXPECT_THROW(await(p->checkHabit(id)), ApiFailure);
        EXPECT_THROW(await(p->completeGoal(id)), ApiFailure);
        EXPECT_THROW(await(p->deleteRoutine(id)), ApiFailure);
    }
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(PersonalContract, StartsAreSentAsTheLocalMomentInUtc)
{
    // 05:00 on 5 March 2026 is 23:15 the day before in Kathmandu (UTC+05:45).
    if (qgetenv("TZ") != "Asia/Kathmandu")
        GTEST_SKIP() << "Kathmandu only";
    server.enqueue(FakeResponse::json(201, "{}"));
    await(api(*container)->createEvent(QStringLiteral("Madrugar"), QDateTime(QDate(2026, 3, 5), QTime(5, 0)), true));
    EXPECT_EQ(server.last().body,
        QByteArray(R"({"title":"Madrugar","starts_at":"2026-03-04T23:15:00.000Z","kind":"study"})"));
}

TEST_F(PersonalContract, TheOffsetIsWorkedOutAgainForEveryHabitRequest)
{
    // Madrid moves from UTC+01:00 to UTC+02:00 on 29 March 2026.
    if (qgetenv("TZ") != "Europe/Madrid")
        GTEST_SKIP() << "Madrid only";
    server.on("GET", "/personal/habits", FakeResponse::json(200, "[]"));
    server.on("POST", "/personal/habits/h1/check", FakeResponse::json(200, "{}"));
    const auto p = api(*container);
    scheduler.setNow(QDateTime(QDate(2026, 3, 28), QTime(23, 0)));
    await(p->habits());
    await(p->checkHabit(QStringLiteral("h1")));
    scheduler.setNow(QDateTime(QDate(2026, 3, 29), QTime(12, 0)));
    await(p->habits());
    await(p->checkHabit(QStringLiteral("h1")));
    ASSERT_EQ(server.requestCount(), 4);
    EXPECT_EQ(server.requests()[0].target, QByteArray("/personal/habits?tz_offset_minutes=60"));
    EXPECT_EQ(server.requests()[1].target, QByteArray("/personal/habits/h1/check?tz_offset_minutes=60"));
    EXPECT_EQ(server.requests()[2].target, QByteArray("/personal/habits?tz_offset_minutes=120"));
    EXPECT_EQ(server.requests()[3].target, QByteArray("/personal/habits/h1/check?tz_offset_minutes=120"));
}

TEST_F(PersonalContract, AnApiObjectMayGoWhileItsRequestRuns)
{
    server.enqueue(FakeResponse::json(200, R"([{"id":"n1","title":"Compra","body":"Pan"}])").after(std::chrono::milliseconds(50)));
    auto standalone = std::make_shared<PersonalApi>(container->read(apiClientProvider), container->read(tokenStoreProvider));
    QCoro::Task<std::vector<Note>> running = standalone->notes();
    standalone.reset();
    const auto notes = await(std::move(running));
    EXPECT_EQ(notes.at(0).body, QStringLiteral("Pan"));
}

TEST_F(PersonalContract, AFailureOfTheServicePassesThroughUnchanged)
{
    server.enqueue(FakeResponse::error(409, "habit_paused", "El hábito está en pausa."));
    try {
        await(api(*container)->checkHabit(QStringLiteral("h1")));
        ADD_FAILURE() << "no failure";
    } catch (const ApiFailure &f) {
        EXPECT_EQ(f.code(), QStringLiteral("habit_paused"));
        EXPECT_EQ(f.message(), QStringLiteral("El hábito está en pausa."));
    }
}

TEST_F(PersonalContract, ListProvidersLoadOnceHoldFailuresAndGoWhenUnwatched)
{
    server.on("GET", "/personal/events",
        FakeResponse::json(200, R"([{"id":"e1","title":"Cena","kind":"event","starts_at":"2026-03-05T21:00:00Z"}])"));
    server.on("GET", "/personal/notes", FakeResponse::json(200, "[]"));
    server.on("GET", "/personal/habits", FakeResponse::json(200, "{}")); // not a list
    server.on("GET", "/personal/goals", FakeResponse::error(503, "maintenance", "En mantenimiento."));
    server.on("GET", "/personal/routines", FakeResponse::json(200, "[]"));

    EXPECT_EQ(settle(eventsProvider).value().at(0).title, QStringLiteral("Cena"));
    EXPECT_TRUE(settle(notesProvider).value().empty());
    const auto habits = settle(habitsProvider);
    ASSERT_TRUE(habits.hasError());
    EXPECT_THROW(std::rethrow_exception(habits.error()), ReadError);
    EXPECT_EQ(failureCode(settle(goalsProvider).error()), QStringLiteral("maintenance"));
    EXPECT_TRUE(settle(routinesProvider).value().empty());

    // Watched again within the same turn, nothing is asked twice; released, the next watch loads anew.
    const int asked = server.requestCount();
    EXPECT_EQ(asked, 5);
    container->flushReleases();
    EXPECT_FALSE(container->exists(eventsProvider));
    EXPECT_TRUE(container->exists(personalApiProvider)) << "the API object is kept";
    settle(eventsProvider);
    EXPECT_EQ(server.requestCount(), asked + 1);
}

} // namespace
