// The "/briefing" requests against the fake server, in the zone this program runs in, the token
// rule, and the briefing provider keeping its last value while it reloads.
#include "personal/SpacesFixture.h"

#include "core/json/ReadError.h"
#include "features/briefing/data/BriefingApi.h"

using namespace kivo;
using namespace kivo::test;

namespace {

// The reload test edits this text by searching for "pending_tasks":1 exactly, so spacing and the
// number matter there.
const QByteArray briefingJson = R"({"greeting":"Buenos días","name":"Ana","pending_tasks":1,"overdue_tasks":0,
    "priority_tasks":[],"meetings_today":[],"unread_messages":1})";

// The manual clock (2 March 2026, 09:00 local) in whole minutes east of UTC.
QByteArray offset()
{
    // East is positive: Bogota is five hours behind UTC, -5 * 60 = -300, and Kathmandu is 5:45
    // ahead, 5 * 60 + 45 = 345. Another value of TZ, or none, gives 0.
    const QByteArray tz = qgetenv("TZ");
    if (tz == "America/Bogota")
        return "-300";
    if (tz == "Asia/Kathmandu")
        return "345";
    return "0";
}

// Each entry holds a name, the answers to queue, the call to make and the requests expected from
// it. Both contract tests build their own list here.
std::vector<Contract> contracts()
{
    return {
        { "load", { FakeResponse::json(200, briefingJson) },
            [](ProviderContainer &c) -> QCoro::Task<> {
                const Briefing b = co_await c.read(briefingApiProvider)->load();
                // One task and one message take the singular, while zero meetings take the plural.
                EXPECT_EQ(b.summary(), QStringLiteral("Tienes 1 tarea pendiente, 0 reuniones hoy y 1 mensaje sin leer."));
            },
            { { "GET", "/briefing?tz_offset_minutes=" + offset(), std::nullopt } } },
        { "preferences",
            { FakeResponse::json(200, R"({"preferred_name":"Anita","morning_start":6,"afternoon_start":14,"night_start":20})") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                const BriefingPreferences p = co_await c.read(briefingApiProvider)->preferences();
                EXPECT_EQ(p, (BriefingPreferences { QStringLiteral("Anita"), 6, 14, 20 }));
            },
            { { "GET", "/briefing/preferences", std::nullopt } } },
        { "save preferences", { FakeResponse::json(200, "[]") }, // the answer is ignored
            [](ProviderContainer &c) -> QCoro::Task<> {
                // A default-constructed value is sent on purpose: the expected body also fixes the
                // defaults, no name and the hours 5, 12 and 19.
                co_await c.read(briefingApiProvider)->savePreferences(BriefingPreferences {});
            },
            { { "PUT", "/briefing/preferences",
                R"({"preferred_name":null,"morning_start":5,"afternoon_start":12,"night_start":19})" } } },
    };
}

class BriefingContract : public SpacesApiTest
{ };

TEST_F(BriefingContract, EveryOperationSendsItsRequestAndReadsItsAnswer)
{
    runContracts(contracts());
}

TEST_F(BriefingContract, WithoutAStoredTokenNothingIsSent)
{
    runWithoutToken(contracts());
}

TEST_F(BriefingContract, TheProviderKeepsTheLastBriefingWhileItReloads)
{
    server.enqueue(FakeResponse::json(200, briefingJson));
    Subscription s = container->watch(briefingProvider, [](const auto &) {});
    // One reference serves the whole test, so the same element has to live through both
    // invalidations.
    auto &e = container->element(briefingProvider);
    ASSERT_TRUE(spinUntil([&] { return !e.state().isLoading(); }));
    ASSERT_TRUE(e.state().hasValue());

    QByteArray changed = briefingJson;
    changed.replace("\"pending_tasks\":1", "\"pending_tasks\":4");
    // The delay leaves time to look at the state while the old value and the running load exist
    // together.
    server.enqueue(FakeResponse::json(200, changed).after(std::chrono::milliseconds(100)));
    container->invalidate(briefingProvider);
    // No event has run since invalidate(), so the loading flag must be set by that call or by
    // reading the state.
    EXPECT_TRUE(e.state().isLoading());
    ASSERT_TRUE(e.state().hasValue()) << "the last briefing stays while the new one loads";
    EXPECT_EQ(e.state().value().pendingTasks, 1);
    ASSERT_TRUE(spinUntil([&] { return !e.state().isLoading(); }));
    EXPECT_EQ(e.state().value().pendingTasks, 4);

    // A broken answer becomes the error state, without a retry.
    server.enqueue(FakeResponse::json(200, "[]"));
    container->invalidate(briefingProvider);
    ASSERT_TRUE(spinUntil([&] { return !e.state().isLoading(); }));
    ASSERT_TRUE(e.state().hasError());
    // The state holds an exception pointer; throwing it again is how its type is checked.
    EXPECT_THROW(std::rethrow_exception(e.state().error()), ReadError);
    // Pending work runs before the count, so a retry already waiting would show as a fourth
    // request.
    drainEvents();
    EXPECT_EQ(server.requestCount(), 3);
}

} // namespace
