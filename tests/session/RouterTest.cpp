/*
 * Checks how a session state turns into a route and a window layout. The first test calls
 * destinationOf, layoutFor and redirectTarget on states built by hand, and the second reads the
 * intro and background flags from a container set up the way the program starts. The last one runs
 * a real router and session controller on the fake service, so that a session change and the end
 * of the intro reach the router in that order.
 */
#include "SessionFixture.h"

#include "app/Router.h"
#include "app/SessionListener.h"
#include "app/Startup.h"
#include "features/auth/application/AuthController.h"
#include "features/companion/IntroState.h"
#include "features/session/application/ClientKind.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

// The extra pairs come after the default ones in the account, so a row that passes
// must_change_password repeats a key already written as false and counts on the later value
// winning.
AuthState signedIn(const QByteArray &extra)
{
    return SignedIn { Account::fromJson(parseJson(test::accountJson("u1", extra))) };
}

TEST(RouterTest, DestinationsAndLayoutsOfEverySessionState)
{
    using L = WindowLayout;
    struct Case
    {
        const char *name;
        AuthState state;
        const char *desktopRoute;
        const char *otherRoute;
        // An empty layout is an expected answer, compared like the others, and not a check left
        // out.
        std::optional<L> desktopLayout;
        std::optional<L> otherLayout;
    };
    // The rows also fix which condition wins. An account with both must_change_password and
    // first_release goes to "/change-password", so the password comes before the greeting, and
    // verifying stays on "/login" while the later stages move to "/validating".
    const std::vector<Case> cases {
        { "checking", AuthChecking {}, "/", "/", std::nullopt, L::compact },
        { "verifying", AuthValidating { ValidationStage::verifying }, "/login", "/login", std::nullopt,
            L::compact },
        { "identifying", AuthValidating { ValidationStage::identifying }, "/validating", "/validating",
            std::nullopt, L::compact },
        { "failed check", AuthValidating { ValidationStage::preparing, std::nullopt, QString("x") },
            "/validating", "/validating", std::nullopt, L::compact },
        { "signed out", SignedOut {}, "/login", "/login", L::islandLogin, L::compact },
        { "must change", signedIn(R"("must_change_password":true,"first_release":true)"), "/change-password",
            "/change-password", L::compact, L::compact },
        { "first release", signedIn(R"("experience":"company","first_release":true)"), "/assistant", "/home",
            std::nullopt, L::workspace },
        { "employee", signedIn(R"("experience":"employee")"), "/assistant", "/home", std::nullopt,
            std::nullopt },
        { "owner", signedIn(R"("experience":"company")"), "/home", "/home", L::workspace, L::workspace },
        { "platform", signedIn(R"("experience":"platform")"), "/home", "/home", L::workspace, L::workspace },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(destinationOf(c.state, true), c.desktopRoute);
        EXPECT_EQ(destinationOf(c.state, false), c.otherRoute);
        EXPECT_EQ(layoutFor(c.state, true), c.desktopLayout);
        EXPECT_EQ(layoutFor(c.state, false), c.otherLayout);
        // With the second argument false the answer is "/" even for the owner, whose destination
        // is "/home".
        EXPECT_EQ(redirectTarget(c.state, false, true), "/") << "until the intro is seen";
    }
}

TEST(RouterTest, IntroFlagByClientKindAndBackgroundStart)
{
    struct Case
    {
        const char *kind;
        bool background;
        bool expected;
    };
    // The desktop counts the intro as done either way; the phone does so just for a background
    // start.
    for (const auto &c : { Case { "desktop", false, true }, Case { "desktop", true, true },
             Case { "phone", true, true }, Case { "phone", false, false } }) {
        auto overrides = startupOverrides(c.background, nullptr, nullptr);
        overrides.push_back(overrideWithValue(clientKindProvider, QString(c.kind)));
        ProviderContainer container(std::move(overrides));
        EXPECT_EQ(container.read(introDoneProvider), c.expected) << c.kind << " " << c.background;
        EXPECT_EQ(container.read(startedInBackgroundProvider), c.background);
    }
}

// Off the desktop the routes stay on "/" until the intro ends; then the session decides.
TEST(RouterTest, TheIntroHoldsEveryRouteOnTheSplash)
{
    // Declared before the container, so the fake server and token store are destroyed after it.
    test::SessionServices services;
    auto overrides = services.overrides();
    overrides.push_back(overrideWithValue(clientKindProvider, QString("phone")));
    ProviderContainer container(std::move(overrides));
    auto router = container.read(routerProvider);
    // The signal reports later moves, so the starting location is put in by hand.
    QStringList routes { router->location() };
    QObject::connect(router.get(), &Router::locationChanged, [&](const QString &p) { routes << p; });
    int changes = 0;
    auto watch = container.watch(introDoneProvider, [&](bool) { ++changes; });
    test::spinUntil(
        [&] { return std::holds_alternative<SignedOut>(container.read(authControllerProvider)); });
    EXPECT_EQ(routes, QStringList { "/" });
    // The start may refresh more than once, so the check after the intro is relative to this
    // count.
    const int refreshes = router->refreshCount();
    EXPECT_GE(refreshes, 1) << "the session change refreshed the router";

    container.notifier(introDoneProvider)->finish();
    container.notifier(introDoneProvider)->finish();
    EXPECT_EQ(changes, 1) << "finishing twice tells once";
    EXPECT_EQ(routes, (QStringList { "/", "/login" }));
    EXPECT_EQ(router->refreshCount(), refreshes + 1);
}

} // namespace
} // namespace kivo
