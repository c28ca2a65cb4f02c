// A stored session meets "/auth/me" answers nested beyond the limit: the start shows the fixed
// failure of an unreachable service and keeps the token for the next try, as any unreadable answer
// does; a sign-in answered that way stores nothing.
#include "SessionFixture.h"

#include "core/json/Json.h"
#include "core/network/ApiFailure.h"
#include "features/auth/application/AuthController.h"
#include "features/session/application/ClientKind.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

using test::FakeResponse;

// Runs the real session start and sign-in against a local server whose account answers are nested
// too deep. The fixture puts a token in the store, builds a provider container and reads the auth
// controller, which sets the validation going. The tests then spin the event loop until the state
// settles, and compare state, message and stored token. The token must be in place before the
// container is built.
const QString unavailableText = QStringLiteral(
    "No se pudo conectar con el servidor de KIVO. Comprueba que esté en marcha e inténtalo de nuevo.");

QByteArray nestedLists(int levels)
{
    return QByteArray("[").repeated(levels) + QByteArray("]").repeated(levels);
}

struct DeepAnswer
{
    const char *name;
    QByteArray body;
};

// The last body is an account with one extra key. The object is a level itself, so lists at the
// limit inside it make the whole one too deep, although the account's own fields are fine.
std::vector<DeepAnswer> deepAnswers()
{
    return {
        { "one over the limit", nestedLists(maxJsonDepth + 1) },
        { "100,000 levels", nestedLists(100000) },
        { "an unread key one over", test::accountJson("u1", "\"extra\":" + nestedLists(maxJsonDepth)) },
    };
}

class SessionNesting : public ::testing::Test
{
protected:
    // Replaces the container, so a call begins a new client start over the same services. Passing
    // no token gives the signed-out start.
    void start(std::optional<QString> storedToken)
    {
        services.tokens->setToken(std::move(storedToken));
        auto overrides = services.overrides();
        overrides.push_back(overrideWithValue(clientKindProvider, QStringLiteral("desktop")));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        (void)container->read(authControllerProvider);
    }
    // The validation once it stopped with a message, if it did.
    std::optional<AuthValidating> stopped()
    {
        // A validating state without a message is still under way, so the wait goes on. The state
        // is a local copy in the lambda, and the match is copied out before it goes. The result is
        // empty if no message came.
        std::optional<AuthValidating> out;
        test::spinUntil([&] {
            const AuthState s = container->read(authControllerProvider);
            const auto *v = std::get_if<AuthValidating>(&s);
            if (v && v->message)
                out = *v;
            return out.has_value();
        });
        return out;
    }

    test::SessionServices services;
    // Declared after the services, so it is destroyed before them.
    std::unique_ptr<ProviderContainer> container;
};

TEST_F(SessionNesting, AStoredSessionKeepsItsTokenThroughADeepAnswer)
{
    for (const DeepAnswer &a : deepAnswers()) {
        SCOPED_TRACE(a.name);
        services.server.on("GET", "/auth/me", FakeResponse::json(200, a.body));
        start(QStringLiteral("t1"));
        const std::optional<AuthValidating> v = stopped();
        ASSERT_TRUE(v);
        EXPECT_EQ(v->stage, ValidationStage::identifying);
        EXPECT_EQ(v->message, unavailableText);
        EXPECT_EQ(services.tokens->token(), QStringLiteral("t1"));
        // Ends this start and lets its leftover events run before the next case changes the route
        // and the token.
        container.reset();
        test::drainEvents();
    }
    EXPECT_TRUE(services.unhandled.empty());
}

TEST_F(SessionNesting, ASignInAnsweredTooDeepStoresNothing)
{
    start(std::nullopt);
    // Waits until the start has settled as signed out, so that the sign-in begins from the state
    // it must return to.
    test::spinUntil([this] { return std::holds_alternative<SignedOut>(container->read(authControllerProvider)); });
    for (const DeepAnswer &a : deepAnswers()) {
        SCOPED_TRACE(a.name);
        // The answer carries a usable token next to an account that is too deep. The wrapping
        // object adds one more level. The token must not be stored on its own, since the answer is
        // refused as a whole.
        services.server.enqueue(FakeResponse::json(200, "{\"token\":\"tok-2\",\"account\":" + a.body + "}"));
        try {
            test::settle(container->notifier(authControllerProvider)->signIn("ana@kivo.example", "secreta"));
            ADD_FAILURE() << "signed in";
        } catch (const ApiFailure &f) {
            EXPECT_EQ(f.code(), ApiFailure::serverUnavailableCode);
            EXPECT_EQ(f.message(), unavailableText);
        }
        EXPECT_TRUE(std::holds_alternative<SignedOut>(container->read(authControllerProvider)));
        EXPECT_FALSE(services.tokens->token());
    }
}

} // namespace
} // namespace kivo
