/*
 * Runs whole sessions from the stored token to the routes taken and the native window calls made,
 * with fakes standing in for the service, the token store and the desktop. SessionWorld builds the
 * app and records routes and window calls as text, and a test then registers the server's replies
 * before it first runs the event loop. Network replies arrive through that loop while delays pass
 * on the manual scheduler, so a test has to drive both. The expected lists are compared in order,
 * which makes a needless or misplaced window call a failure.
 */
#include "../shell/ClientShellParts.h"
#include "FakeLaunchService.h"
#include "FakeNativeWindow.h"
#include "FakeSoundPlayer.h"
#include "FakeTrayService.h"
#include "SessionFixture.h"

#include "app/KivoApp.h"
#include "core/widgets/DialogHost.h"
#include "app/Router.h"
#include "app/Startup.h"
#include "core/async/ManualScheduler.h"
#include "core/platform/LaunchService.h"
#include "core/platform/NativeWindow.h"
#include "core/platform/TrayService.h"
#include "core/window/RunnerChannel.h"
#include "features/assistant/application/SoundPlayer.h"
#include "features/assistant/data/MemoryPreferencesStore.h"
#include "features/auth/application/AuthController.h"
#include "features/session/application/ClientKind.h"

#include <gtest/gtest.h>

#include <functional>

namespace kivo {
namespace {

using namespace std::chrono_literals;
using test::FakeResponse;
using test::RecordedRequest;

// The bounds leave 8 pixels to the right and bottom of the work area: 1432 + 480 = 1912 of 1920,
// and 660 + 372 = 1032 of 1040.
const QStringList island { "bare true", "setFrameless true", "setShadow false", "setAlwaysOnTop true",
    "setShownInTaskbar false", "setBackgroundColor #00000000", "setBounds 1432,660 480x372", "show",
    "focus" };
// Centring uses the work area and not the whole screen: (1920 - 1200) / 2 = 360 and (1040 - 800) /
// 2 = 120, where the screen height of 1080 would give 140.
const QStringList workspace { "bare false", "setFrameless true", "setShadow true", "setAlwaysOnTop false",
    "setShownInTaskbar true", "setSize 1200x800", "center -> 360,120 1200x800", "show" };
// The floating assistant's greeting, docked by the assistant itself on the turn after it is put up.
QStringList greeting(const char *bounds)
{
    // The greeting ends with "showInactive" and has no "focus" after it, unlike the island. Its
    // bounds keep the same 8 pixel margin: 1484 + 428 = 1912 and 816 + 216 = 1032.
    return { "setPreventClose true", "bare true", "setFrameless true", "setShadow false", "setAlwaysOnTop true",
        "setShownInTaskbar false", "setBackgroundColor #00000000", QStringLiteral("setBounds ") + bounds,
        "showInactive" };
}
// Centred in the work area again: (1920 - 460) / 2 = 730 and (1040 - 740) / 2 = 150.
const QStringList compact { "bare false", "setFrameless false", "setShadow true", "setAlwaysOnTop false",
    "setShownInTaskbar true", "setSize 460x740", "center -> 730,150 460x740", "show" };

// The real controller, router, root view and session listener on the fake service, a memory
// token store, a fake window on a 1920 x 1040 work area and the manual scheduler.
class SessionWorld
{
public:
    SessionWorld(std::optional<QString> token, bool background)
        : window(std::make_shared<test::FakeNativeWindow>(QSize(1920, 1080), QRect(0, 0, 1920, 1040)))
        , scoped(scheduler)
    {
        // The token has to be in the store before the app is built, so that the startup check
        // finds it.
        services.tokens->setToken(std::move(token));
        // Runner calls go into the same list as the window's own, as "bare true" for example, so
        // their order relative to each other is checked too. The lambda holds its own share of the
        // window.
        RunnerChannel::setRunnerHandler([w = window](const QString &method, const QVariant &arg) {
            w->calls << method + (arg.toBool() ? " true" : " false");
        });
        auto overrides = startupOverrides(background, nullptr, nullptr);
        for (auto &o : services.overrides())
            overrides.push_back(std::move(o));
        overrides.push_back(
            overrideWithValue(nativeWindowServiceProvider, std::shared_ptr<NativeWindowService>(window)));
        // The floating assistant's desktop services stay in memory.
        overrides.push_back(overrideWithValue(trayServiceProvider, std::shared_ptr<TrayService>(tray)));
        overrides.push_back(overrideWithValue(launchServiceProvider, std::shared_ptr<LaunchService>(launchEntry)));
        overrides.push_back(overrideWithValue(soundPlayerProvider, std::shared_ptr<SoundPlayer>(sounds)));
        overrides.push_back(overrideWithValue(preferencesStoreProvider,
            std::shared_ptr<PreferencesStore>(std::make_shared<MemoryPreferencesStore>(SoundPreferences::defaults))));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        app = std::make_unique<KivoApp>(*container);
        // The starting location is recorded before the signal is connected, which is why the
        // expected routes begin with "/".
        routes << app->location();
        QObject::connect(container->read(routerProvider).get(), &Router::locationChanged, app.get(),
            [this](const QString &path) { routes << path; });
    }
    ~SessionWorld()
    {
        // The app was given the container by reference, so it goes first. The runner handler is
        // static and would otherwise carry over into the next world.
        app.reset();
        container.reset();
        RunnerChannel::setRunnerHandler(nullptr);
        RunnerChannel::stop();
    }

    std::shared_ptr<AuthController> auth() { return container->notifier(authControllerProvider); }
    AuthState state() { return container->read(authControllerProvider); }
    // Runs the event loop until the session rests: not checking, not between two stages.
    void settle()
    {
        test::spinUntil([this] {
            // The state is copied into a local because the pointer from get_if points into it. A
            // validating state with a message is a failed check and counts as rest; one without a
            // message is still moving between stages.
            const AuthState s = state();
            const auto *v = std::get_if<AuthValidating>(&s);
            return !std::holds_alternative<AuthChecking>(s) && (!v || v->message);
        });
        // Lets the work queued by the last state change, such as a route or window update, finish
        // before the caller looks.
        test::drainEvents();
    }

    // One turn of the loop on the manual scheduler.
    void turn()
    {
        // An advance of zero runs what is due now without moving the clock, so a pending retry
        // stays pending. The second round picks up tasks that the events of the first one
        // scheduled.
        scheduler.advance(std::chrono::milliseconds(0));
        test::drainEvents();
        scheduler.advance(std::chrono::milliseconds(0));
        test::drainEvents();
    }

    test::SessionServices services;
    std::shared_ptr<test::FakeNativeWindow> window;
    std::shared_ptr<test::FakeTrayService> tray = std::make_shared<test::FakeTrayService>();
    std::shared_ptr<test::FakeLaunchService> launchEntry = std::make_shared<test::FakeLaunchService>();
    std::shared_ptr<test::FakeSoundPlayer> sounds = std::make_shared<test::FakeSoundPlayer>();
    // Has to stand before scoped, which is built from it; members are made in the order they are
    // declared.
    ManualScheduler scheduler;
    ScopedScheduler scoped;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<KivoApp> app;
    QStringList routes;
};

QByteArray accountWith(const QByteArray &extra)
{
    return test::accountJson("u1", extra);
}

// One row of the table. The token is what the store holds before the start and storedToken what it
// holds at the end, so a sign-out goes from "t1" to none and a sign-in from none to "new".
struct Scenario
{
    const char *name;
    std::optional<QString> token;
    std::function<void(test::FakeHttpServer &)> serve;
    bool background = false;
    std::function<void(SessionWorld &)> act; // after the start has settled
    QStringList routes;
    QStringList windowCalls;
    std::optional<QString> storedToken;
};

void ordinary(test::FakeHttpServer &s)
{
    s.on("GET", "/auth/me", FakeResponse::json(200, accountWith(R"("experience":"company")")));
    s.on("GET", "/briefing", FakeResponse::json(200, "{}"));
    s.on("POST", "/auth/logout", FakeResponse::empty(204));
}

void away(test::FakeHttpServer &s)
{
    // The status is an outage and the body is not JSON. The rows using this expect the session to
    // wait on "/validating" with its token kept, not to be signed out.
    s.on("GET", "/auth/me", FakeResponse::text(503, "<html>"));
}

std::function<void(test::FakeHttpServer &)> serving(const QByteArray &extra)
{
    // Captures a copy of the text, since the argument is often a temporary that is gone by the
    // time the table calls this.
    return [extra](test::FakeHttpServer &s) {
        s.on("GET", "/auth/me", FakeResponse::json(200, accountWith(extra)));
        s.on("GET", "/briefing", FakeResponse::json(200, "{}"));
    };
}

TEST(SessionScenarioTest, Table)
{
    const std::vector<Scenario> scenarios {
        { "no token", std::nullopt, [](test::FakeHttpServer &) {}, false, nullptr, { "/", "/login" }, island,
            std::nullopt },
        { "ordinary account", "t1", ordinary, false, nullptr, { "/", "/validating", "/home" }, workspace,
            "t1" },
        { "first-release account", "t1", serving(R"("experience":"company","first_release":true)"), false,
            [](SessionWorld &w) { w.turn(); }, { "/", "/validating", "/assistant" }, greeting("1472,900 440x132"),
            "t1" },
        { "employee", "t1", serving(R"("experience":"employee")"), false, [](SessionWorld &w) { w.turn(); },
            { "/", "/validating", "/assistant" }, greeting("1484,816 428x216"), "t1" },
        { "employee, then a second launch", "t1", serving(R"("experience":"employee")"), false,
            [](SessionWorld &w) {
                // The first turn lets the greeting dock, so the calls made by the second launch
                // come after a complete greeting. The larger window keeps the same corner, 1482 +
                // 430 = 1912 and 412 + 620 = 1032, and the route does not change.
                w.turn();
                EXPECT_TRUE(RunnerChannel::callFromRunner(QStringLiteral("open")));
                w.turn();
            },
            { "/", "/validating", "/assistant" },
            greeting("1484,816 428x216")
                + QStringList { "bare true", "setFrameless true", "setShadow false", "setAlwaysOnTop false",
                      "setShownInTaskbar false", "setBackgroundColor #00000000", "setBounds 1482,412 430x620", "show",
                      "focus" },
            "t1" },
        { "employee started at login", "t1", serving(R"("experience":"employee")"), true,
            [](SessionWorld &w) { w.turn(); }, { "/", "/validating", "/assistant" }, greeting("1484,816 428x216"),
            "t1" },
        { "must change the password", "t1", serving(R"("experience":"employee","must_change_password":true)"),
            false, nullptr, { "/", "/validating", "/change-password" }, compact, "t1" },
        { "wrong password", std::nullopt,
            [](test::FakeHttpServer &s) {
                s.on("POST", "/auth/login", FakeResponse::error(401, "invalid_credentials", "Mal"));
            },
            false,
            [](SessionWorld &w) {
                // The failure must reach the caller of signIn as an exception and must not also
                // land among the unhandled ones, which the loop below checks. The route stays on
                // "/login" and the window is not touched again.
                EXPECT_THROW(test::settle(w.auth()->signIn("ana", "bad")), ApiFailure);
                w.settle();
            },
            { "/", "/login" }, island, std::nullopt },
        { "service away, normal start", "t1", away, false, nullptr, { "/", "/validating" }, compact, "t1" },
        { "sign-out from the full window", "t1", ordinary, false,
            [](SessionWorld &w) {
                test::settle(w.auth()->signOut());
                w.settle();
            },
            { "/", "/validating", "/home", "/login" }, workspace + island, std::nullopt },
        { "sign-in from the island", std::nullopt,
            [](test::FakeHttpServer &s) {
                // The ordinary replies are needed beside the login, because a sign-in passes
                // through "/validating" on its way to "/home".
                ordinary(s);
                s.on("POST", "/auth/login", FakeResponse::json(200, test::loginJson("new", "u1")));
            },
            false,
            [](SessionWorld &w) {
                test::settle(w.auth()->signIn("ana", "pw"));
                w.settle();
            },
            { "/", "/login", "/validating", "/home" }, island + workspace, "new" },
    };
    for (const auto &s : scenarios) {
        SCOPED_TRACE(s.name);
        // Each row gets a new world, so routes, window calls and tokens never mix. The replies are
        // registered before settle() first runs the event loop.
        SessionWorld world(s.token, s.background);
        s.serve(world.services.server);
        world.settle();
        if (s.act)
            s.act(world);
        EXPECT_EQ(world.routes, s.routes);
        EXPECT_EQ(world.window->calls, s.windowCalls);
        EXPECT_EQ(world.services.tokens->token(), s.storedToken);
        EXPECT_TRUE(world.services.unhandled.empty());
    }
}

// A form left open in the workspace goes with it when the session ends: it would otherwise stay over
// the sign-in island, its answer awaited by a screen that is gone.
TEST(SessionScenarioTest, TheDialogsOfAViewGoWhenTheRouteChanges)
{
    SessionWorld world("t1", false);
    ordinary(world.services.server);
    world.settle();
    ASSERT_EQ(world.app->location(), QStringLiteral("/home"));
    DialogHost *host = DialogHost::of(world.app.get());
    bool ended = false;
    // Starts as a valid value, so finding it invalid at the end proves that the awaited dialog
    // really returned an empty answer.
    QVariant answer = QStringLiteral("untouched");
    // The coroutine takes its data as parameters because those are kept in its frame. Captures
    // would live in the lambda object, a temporary destroyed at the end of this statement while
    // the coroutine is still suspended.
    auto waiting = [](DialogHost *h, bool &ended, QVariant &answer) -> QCoro::Task<> {
        answer = co_await h->show(new QWidget);
        ended = true;
    }(host, ended, answer);
    // The dialog has to be up before the sign-out, or the test would pass without closing
    // anything.
    test::drainEvents();
    ASSERT_EQ(host->dialogs().size(), 1);
    test::settle(world.auth()->signOut());
    world.settle();
    EXPECT_EQ(world.app->location(), QStringLiteral("/login"));
    EXPECT_TRUE(host->dialogs().isEmpty());
    EXPECT_TRUE(ended);
    EXPECT_FALSE(answer.isValid());
}

// Started at login with the service away: the check repeats every 20 seconds and the window is
// never touched, until the service answers.
TEST(SessionScenarioTest, BackgroundStartRetriesEveryTwentySeconds)
{
    SessionWorld world("t1", true);
    QList<qint64> askedAt;
    // Times are taken from the manual clock, so the gaps come out as exact seconds however long
    // the test really runs.
    const QDateTime begin = world.scheduler.now();
    bool back = false;
    world.services.server.on("GET", "/auth/me", [&](const RecordedRequest &) {
        askedAt << begin.secsTo(world.scheduler.now());
        return back ? FakeResponse::json(200, accountWith(R"("experience":"company")"))
                    : FakeResponse::text(503, "<html>");
    });
    world.services.server.on("GET", "/briefing", FakeResponse::json(200, "{}"));
    world.settle();
    // In the first round one request has been made: 19 seconds must leave it at one, and the
    // twentieth must bring the second. The next round does the same from two to three.
    for (int i = 0; i < 2; ++i) {
        world.scheduler.advance(std::chrono::seconds(19));
        test::drainEvents();
        EXPECT_EQ(askedAt.size(), i + 1) << "not before 20 seconds";
        world.scheduler.advance(std::chrono::seconds(1));
        // Moving the clock starts the retry, but the request reaches the server through the event
        // loop, hence the wait.
        ASSERT_TRUE(test::spinUntil([&] { return askedAt.size() == i + 2; }));
        // The failed reply has to be handled before the clock moves again, since the next 20
        // seconds count from there.
        world.settle();
    }
    EXPECT_EQ(askedAt, (QList<qint64> { 0, 20, 40 }));
    EXPECT_EQ(world.routes, (QStringList { "/", "/validating" }));
    EXPECT_TRUE(world.window->calls.isEmpty());

    // The fourth check, at 60 seconds, is the first to succeed, and with it come the first window
    // calls of the whole run.
    back = true;
    world.scheduler.advance(std::chrono::seconds(20));
    world.settle();
    EXPECT_EQ(askedAt, (QList<qint64> { 0, 20, 40, 60 }));
    EXPECT_EQ(world.routes, (QStringList { "/", "/validating", "/home" }));
    EXPECT_EQ(world.window->calls, workspace);
}

// The retry scheduled for a failed background check does nothing once the user has gone back and
// signed in anew.
TEST(SessionScenarioTest, StaleRetryLeavesANewSignInAlone)
{
    SessionWorld world("old", true);
    // The reply depends on the token: the old one keeps failing, which leaves a retry pending,
    // while the new one gets an account.
    world.services.server.on("GET", "/auth/me", [](const RecordedRequest &r) {
        return r.header("Authorization") == "Bearer new"
            ? FakeResponse::json(200, accountWith(R"("experience":"company")"))
            : FakeResponse::text(503, "<html>");
    });
    world.services.server.on("GET", "/briefing", FakeResponse::json(200, "{}"));
    world.services.server.on("POST", "/auth/login", FakeResponse::json(200, test::loginJson("new", "u1")));
    world.settle();
    world.auth()->abandonValidation();
    // 5 of the 20 seconds pass, so the old retry is still 15 seconds away when the new sign-in
    // begins.
    world.scheduler.advance(std::chrono::seconds(5));
    test::settle(world.auth()->signIn("ana", "pw"));
    world.settle();
    const int requests = world.services.server.requestCount();

    // Goes well past the moment the old retry was due. A retry that still acted would raise the
    // request count or add a route.
    world.scheduler.advance(std::chrono::seconds(60));
    test::drainEvents();
    world.settle();
    EXPECT_EQ(world.services.server.requestCount(), requests) << "no check runs after the new sign-in";
    EXPECT_EQ(world.routes, (QStringList { "/", "/validating", "/login", "/validating", "/home" }));
    // The background start showed nothing; the island appears when the user goes back, and the
    // full window after the sign-in.
    EXPECT_EQ(world.window->calls, island + workspace);
    EXPECT_EQ(world.services.tokens->token(), QString("new"));
    EXPECT_NE(signedInAccount(world.state()), nullptr);
}

// A normal start maps its first window only once it knows which one: the island straight away
// when no token is stored, the signed-in account's own window (the full window, the floating
// greeting) when the service answers the check within the wait, and the compact window only when
// the store or the check take longer than that, or the service is away.
TEST(SessionScenarioTest, TheFirstWindowShownIsTheOneTheSessionPutsUp)
{
    enum class Slow { none, store, service };
    struct Case
    {
        const char *name;
        std::optional<QString> token;
        std::function<void(test::FakeHttpServer &)> serve;
        // Names the step that is held up while the clock uses up the wait.
        Slow slow;
        // Compared with the beginning of the recorded calls, since more may follow.
        QStringList firstCalls;
        QString firstRoute;
    };
    // When the wait runs out the compact window comes up with its size, position and show alone.
    // The row with the service away expects the full list with the style calls.
    const QStringList compactShow { "setSize 460x740", "center -> 730,150 460x740", "show" };
    const auto hanging = [](test::FakeHttpServer &s) { s.on("GET", "/auth/me", FakeResponse::hanging()); };
    const Case cases[] = {
        { "no token", std::nullopt, ordinary, Slow::none, island, "/login" },
        { "stored token", QStringLiteral("tok-1"), ordinary, Slow::none, workspace, "/home" },
        { "stored token, employee", QStringLiteral("tok-1"), serving(R"("experience":"employee")"), Slow::none,
            greeting("1484,816 428x216"), "/assistant" },
        { "stored token, service away", QStringLiteral("tok-1"), away, Slow::none, compact, "/validating" },
        { "stored token, slow check", QStringLiteral("tok-1"), hanging, Slow::service, compactShow, "/validating" },
        { "slow store", std::nullopt, ordinary, Slow::store, compactShow, "/" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SessionWorld world(c.token, false);
        c.serve(world.services.server);
        showWhenSessionKnown(*world.container, world.app.get());
        EXPECT_TRUE(world.window->calls.isEmpty()) << "nothing is mapped before the token is read";
        if (c.slow == Slow::store) {
            // The clock moves without the event loop having run, so the token is still unread when
            // the wait ends. That is what makes the store slow, and why the route is still "/".
            world.scheduler.advance(150ms);
        } else if (c.slow == Slow::service) {
            // The token must have been read and the check begun before the clock moves; otherwise
            // this would repeat the slow store case.
            ASSERT_TRUE(test::spinUntil([&] { return std::holds_alternative<AuthValidating>(world.state()); }));
            test::drainEvents();
            EXPECT_TRUE(world.window->calls.isEmpty()) << "nothing is mapped while the check is under way";
            world.scheduler.advance(150ms);
        } else {
            test::spinUntil([&] { return !world.window->calls.isEmpty(); });
            // The floating assistant docks its window on the turn after it is put up.
            world.turn();
        }
        ASSERT_GE(world.window->calls.size(), c.firstCalls.size());
        EXPECT_EQ(world.window->calls.mid(0, c.firstCalls.size()), c.firstCalls);
        EXPECT_EQ(world.app->location(), c.firstRoute);
        // With a check that gets no answer the session never comes to rest, so there is nothing to
        // settle.
        if (c.slow != Slow::service)
            world.settle();
        // The count matches whole entries, so "show" does not include "showInactive" and the two
        // are added. It is taken after settling because the slow store case can put up the compact
        // window first and the island later.
        const qsizetype shows = world.window->calls.count(QStringLiteral("show"))
            + world.window->calls.count(QStringLiteral("showInactive"));
        // Passes the end of the wait in the cases that were answered early, where a leftover timer
        // would show the window a second time.
        world.scheduler.advance(1s);
        test::drainEvents();
        EXPECT_EQ(world.window->calls.count(QStringLiteral("show"))
                + world.window->calls.count(QStringLiteral("showInactive")),
            shows)
            << "shown once by the start";
    }
}

TEST(SessionScenarioTest, OnlyTheExactArgumentIsABackgroundStart)
{
    EXPECT_TRUE(startedInBackground({ "--background" }));
    EXPECT_TRUE(startedInBackground({ "x", "--background" }));
    // Near misses in case, dashes, an added value and an empty argument all leave it a normal
    // start.
    for (const char *arg : { "--Background", "background", "-background", "--background=1", "" })
        EXPECT_FALSE(startedInBackground({ QString::fromLatin1(arg) })) << arg;
}

} // namespace
} // namespace kivo
