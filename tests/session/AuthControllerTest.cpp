/*
 * Follows the sign-in controller through restore, sign-in, validation, space switch and sign-out,
 * with a local server for the answers and an in-memory token store. start() puts a token in the
 * store, builds a container and records each published state as a short text, so a test compares
 * whole sequences and not just the final state. A validation goes from identifying (/auth/me)
 * through permissions to preparing (/briefing), and on the desktop ends signed in. The later tests
 * hold answers back with a manual clock to check that work overtaken by a newer sign-in or by the
 * end of the session publishes and stores nothing.
 */
#include "SessionFixture.h"
#include "TestNetwork.h"

#include "core/async/ManualScheduler.h"
#include "core/json/ReadError.h"
#include "core/network/ApiFailure.h"
#include "features/auth/application/AuthController.h"
#include "features/auth/application/FreshSignIn.h"
#include "features/session/application/ClientKind.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

using test::FakeResponse;
using test::RecordedRequest;

// The accented text is held as UTF-8 bytes and has to go through QString::fromUtf8 before it is
// compared with a message.
const QByteArray unreachable
    = "No se pudo conectar con el servidor de KIVO. Comprueba que esté en marcha e inténtalo de nuevo.";

// Turns a state into one line for the recorded list. A validation that stopped while preparing
// gives "validating preparing u1 message": stage, account id if known, and the bare word message,
// since the wording is checked in tests of its own.
QString describe(const AuthState &state)
{
    if (std::holds_alternative<AuthChecking>(state))
        return "checking";
    if (std::holds_alternative<SignedOut>(state))
        return "signedOut";
    if (const auto *s = std::get_if<SignedIn>(&state))
        return "signedIn " + s->account.id;
    const auto &v = std::get<AuthValidating>(state);
    // Indexed by the numeric value of the stage, so the words must stay in the order of
    // ValidationStage. A stage added to the enum needs its word at the same position here.
    static const char *const stages[] = { "verifying", "identifying", "permissions", "preparing", "ready" };
    QString out = QStringLiteral("validating ") + stages[int(v.stage)];
    if (v.account)
        out += " " + v.account->id;
    if (v.message)
        out += " message";
    return out;
}

class AuthControllerTest : public ::testing::Test
{
protected:
    // Builds the container (desktop unless told otherwise) and records every state.
    std::shared_ptr<AuthController> start(std::optional<QString> storedToken, QString kind = "desktop")
    {
        // The token must be in the store before the controller is first read, because that read
        // starts the restore.
        services.tokens->setToken(std::move(storedToken));
        std::vector<Override> overrides {
            overrideWithValue(
                apiClientProvider, std::make_shared<ApiClient>(network, services.server.baseUrl())),
            overrideWithValue(tokenStoreProvider, std::shared_ptr<TokenStore>(services.tokens)),
            overrideWithValue(clientKindProvider, kind),
        };
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        // Reading creates the controller and gives the first state. The listener below reports
        // later changes only, so without this line "checking" would be missing from the list.
        states << describe(container->read(authControllerProvider));
        subscription = container->listen(authControllerProvider,
            [this](const AuthState &, const AuthState &next) { states << describe(next); });
        return container->notifier(authControllerProvider);
    }
    // Lets the restore run until the state is not checking or validating without a message.
    void settleSession()
    {
        // The ready stage counts as settled too: off the desktop the controller waits there for
        // finishValidation, and no further state would come by itself.
        test::spinUntil([this] {
            const AuthState s = container->read(authControllerProvider);
            const auto *v = std::get_if<AuthValidating>(&s);
            return !std::holds_alternative<AuthChecking>(s)
                && (!v || v->message || v->stage == ValidationStage::ready);
        });
        // Lets events already queued run, so that a state published too late still lands in the
        // list and fails the comparison.
        test::drainEvents();
    }
    // Sets up the two answers a full validation needs. The extra text goes into the account's
    // JSON, and a later call replaces the answers set before, which is how a test lets the service
    // recover.
    void serveAccount(const QByteArray &extra = {}, const QByteArray &id = "u1")
    {
        services.server.on("GET", "/auth/me", FakeResponse::json(200, test::accountJson(id, extra)));
        services.server.on("GET", "/briefing", FakeResponse::json(200, "{}"));
    }
    // Looks at the flag without lowering it, unlike consume().
    bool fresh() { return container->read(freshSignInProvider)->value(); }

    // Answers held back by the network arrive when the test moves this clock.
    ManualScheduler scheduler;
    // Declared right after the clock it installs, and before services and container, so the clock
    // is in place for whatever they schedule and goes away after them.
    ScopedScheduler scoped { scheduler };
    test::SessionServices services;
    std::shared_ptr<test::TestNetwork> network = std::make_shared<test::TestNetwork>();
    std::unique_ptr<ProviderContainer> container;
    // Declared after container, so the listener is released while the container still exists.
    Subscription subscription;
    QStringList states;
};

// With no token there is nothing to validate, so the start must not touch the network at all.
TEST_F(AuthControllerTest, StartWithoutTokenSignsOutWithoutAnyRequest)
{
    start(std::nullopt);
    settleSession();
    EXPECT_EQ(states, (QStringList { "checking", "signedOut" }));
    EXPECT_EQ(services.server.requestCount(), 0);
}

TEST_F(AuthControllerTest, RestoreWalksTheStagesAndNeverRaisesFreshSignIn)
{
    serveAccount();
    start("t1");
    settleSession();
    // The account id appears from permissions on, because /auth/me has to answer before the
    // account is known. There is no verifying stage either: that one belongs to a password
    // sign-in.
    EXPECT_EQ(states,
        (QStringList { "checking", "validating identifying", "validating permissions u1",
            "validating preparing u1", "signedIn u1" }));
    EXPECT_EQ(
        services.requestLines(), (QStringList { "GET /auth/me", "GET /briefing?tz_offset_minutes=60" }));
    EXPECT_EQ(services.tokens->token(), QString("t1"));
    EXPECT_FALSE(fresh());
}

TEST_F(AuthControllerTest, ValidationFailures)
{
    struct Case
    {
        const char *name;
        FakeResponse me;
        FakeResponse briefing;
        // The last state in the notation of describe().
        QString last;
        std::optional<QString> token;
    };
    // The rule behind the table: when the service cannot be reached or its account cannot be read,
    // validation stops with a message and keeps the token for a retry. A refusal from /auth/me,
    // whether 401 or 400, signs out and removes the token. From /briefing only the 401 does so;
    // the 403 is passed over and the session opens.
    const std::vector<Case> cases {
        { "refused token", FakeResponse::error(401, "not_authenticated", "Fuera"),
            FakeResponse::json(200, "{}"), "signedOut", std::nullopt },
        { "me unreachable", FakeResponse::text(503, "<html>"), FakeResponse::json(200, "{}"),
            "validating identifying message", "t1" },
        { "briefing unreachable", FakeResponse::json(200, test::accountJson("u1")),
            FakeResponse::text(502, "x"), "validating preparing u1 message", "t1" },
        { "briefing refused otherwise", FakeResponse::json(200, test::accountJson("u1")),
            FakeResponse::error(403, "no_briefing", "No"), "signedIn u1", "t1" },
        { "briefing says the token is gone", FakeResponse::json(200, test::accountJson("u1")),
            FakeResponse::error(401, "not_authenticated", "Fuera"), "signedOut", std::nullopt },
        { "account of another kind of failure", FakeResponse::error(400, "bad_request", "No"),
            FakeResponse::json(200, "{}"), "signedOut", std::nullopt },
        // Not a failure of the service: the validation stops with the fixed text instead of waiting.
        { "malformed account", FakeResponse::json(200, R"({"id":"u1"})"), FakeResponse::json(200, "{}"),
            "validating identifying message", "t1" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        services.server.on("GET", "/auth/me", c.me);
        services.server.on("GET", "/briefing", c.briefing);
        // start() appends to the list, so the states of the previous case have to go first.
        states.clear();
        start("t1");
        settleSession();
        EXPECT_EQ(states.last(), c.last);
        EXPECT_EQ(services.tokens->token(), c.token);
    }
}

TEST_F(AuthControllerTest, UnreachableMessagesAreTheClientsOwn)
{
    // With the server closed no answer comes at all, unlike the 503 cases above; the user must
    // still see the client's own wording and keep the token.
    services.server.close();
    start("t1");
    settleSession();
    const auto v = std::get<AuthValidating>(container->read(authControllerProvider));
    EXPECT_EQ(v.stage, ValidationStage::identifying);
    EXPECT_FALSE(v.account);
    EXPECT_EQ(v.message, QString::fromUtf8(unreachable));
    EXPECT_EQ(services.tokens->token(), QString("t1"));
}

TEST_F(AuthControllerTest, MalformedAccountMessageIsTheFixedText)
{
    // Valid JSON with status 200, but a list where an object is needed. It gets a different text
    // from the unreachable case because the service did answer.
    services.server.on("GET", "/auth/me", FakeResponse::json(200, "[]"));
    start("t1");
    settleSession();
    const auto v = std::get<AuthValidating>(container->read(authControllerProvider));
    EXPECT_EQ(v.message, QString("Revisa los datos e inténtalo de nuevo."));
}

TEST_F(AuthControllerTest, SignIn)
{
    serveAccount();
    services.server.on("POST", "/auth/login", FakeResponse::json(200, test::loginJson("new", "u1")));
    auto auth = start(std::nullopt);
    settleSession();
    // Drops "checking" and "signedOut" from the start, leaving only what signIn publishes.
    states.clear();
    test::settle(auth->signIn("ana", "pw"));
    EXPECT_EQ(states,
        (QStringList { "validating verifying", "validating identifying", "validating permissions u1",
            "validating preparing u1", "signedIn u1" }));
    EXPECT_EQ(services.tokens->token(), QString("new"));
    // Request 0 is the login and request 1 the account check, as a start without a token sends
    // none. The check must already carry the token just received.
    EXPECT_EQ(services.server.requests()[1].header("Authorization"), "Bearer new");
    EXPECT_EQ(parseJson(services.server.requests()[0].body)["device_name"], "KIVO para linux");
    EXPECT_EQ(parseJson(services.server.requests()[0].body)["client"], "desktop");
    EXPECT_FALSE(fresh()) << "an ordinary account lowers the flag during validation";
}

TEST_F(AuthControllerTest, FirstReleaseSignInKeepsFreshSignIn)
{
    // Differs from the ordinary sign-in by this one key. It keeps the flag raised through
    // validation, until someone consumes it.
    serveAccount(R"("first_release":true)");
    services.server.on("POST", "/auth/login", FakeResponse::json(200, test::loginJson("new", "u1")));
    auto auth = start(std::nullopt);
    settleSession();
    test::settle(auth->signIn("ana", "pw"));
    EXPECT_TRUE(fresh());
    // The first consume returns true and lowers the flag, so whatever waits for a fresh sign-in
    // reacts once.
    EXPECT_TRUE(container->read(freshSignInProvider)->consume());
    EXPECT_FALSE(fresh());
}

TEST_F(AuthControllerTest, FailedSignInsReturnToSignedOutAndReachTheCaller)
{
    struct Case
    {
        const char *name;
        FakeResponse answer;
        bool apiFailure;
    };
    // The third case is a 200 without an account: it reaches the caller as ReadError, the other
    // two as ApiFailure. The published states are the same for all three.
    const std::vector<Case> cases {
        { "wrong password", FakeResponse::error(401, "invalid_credentials", "Mal"), true },
        { "not confirmed", FakeResponse::error(403, "email_not_verified", "Confirma"), true },
        { "account missing", FakeResponse::json(200, R"({"token":"t"})"), false },
    };
    // One controller serves all the cases, which also shows that a failed attempt leaves it ready
    // for the next.
    auto auth = start(std::nullopt);
    settleSession();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        services.server.on("POST", "/auth/login", c.answer);
        states.clear();
        bool apiFailure = false, other = false;
        try {
            test::settle(auth->signIn("ana", "pw"));
        } catch (const ApiFailure &) {
            apiFailure = true;
        } catch (const ReadError &) {
            other = true;
        }
        EXPECT_EQ(apiFailure, c.apiFailure);
        EXPECT_EQ(other, !c.apiFailure);
        EXPECT_EQ(states, (QStringList { "validating verifying", "signedOut" }));
        EXPECT_EQ(services.tokens->token(), std::nullopt);
    }
}

TEST_F(AuthControllerTest, OffTheDesktopValidationStopsAtReadyUntilFinished)
{
    serveAccount();
    // Any kind other than the desktop's would have to be checked on its own; here "phone" makes
    // validation wait at ready instead of opening the session.
    auto auth = start("t1", "phone");
    settleSession();
    EXPECT_EQ(states.last(), "validating ready u1");
    auth->finishValidation();
    EXPECT_EQ(states.last(), "signedIn u1");
    // A second call, as from a double tap, must change nothing once the session is open.
    auth->finishValidation();
    EXPECT_EQ(states.last(), "signedIn u1") << "nothing outside the ready stage";
}

TEST_F(AuthControllerTest, RetryAndAbandon)
{
    services.server.on("GET", "/auth/me", FakeResponse::text(503, "<html>"));
    auto auth = start("t1");
    settleSession();
    // Replaces the 503 with good answers, so the retry meets a service that has recovered.
    serveAccount();
    states.clear();
    test::settle(auth->retryValidation());
    EXPECT_EQ(states.first(), "validating identifying");
    EXPECT_EQ(states.last(), "signedIn u1");

    auth->abandonValidation();
    EXPECT_EQ(states.last(), "signedOut");
    EXPECT_EQ(services.tokens->token(), QString("t1")) << "abandoning keeps the token for the next start";

    // abandonValidation left the token in place, so it is removed by hand to show that a retry
    // with nothing to validate just signs out.
    services.tokens->setToken(std::nullopt);
    test::settle(auth->retryValidation());
    EXPECT_EQ(states.last(), "signedOut");
}

TEST_F(AuthControllerTest, SignOutAlwaysEndsTheLocalSession)
{
    struct Case
    {
        const char *name;
        FakeResponse logout;
    };
    // The answer to the logout makes no difference: agreed, refused, down or unreadable, the local
    // session ends and no error reaches the caller.
    const std::vector<Case> cases {
        { "service agrees", FakeResponse::empty(204) },
        { "service refuses", FakeResponse::error(401, "not_authenticated", "Fuera") },
        { "service away", FakeResponse::text(503, "<html>") },
        { "answer unreadable", FakeResponse::text(200, "not json") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        serveAccount();
        services.server.on("POST", "/auth/logout", c.logout);
        auto auth = start("t1");
        settleSession();
        // Forgets the requests of the restore, so that the one counted below is the logout.
        services.server.clearRequests();
        EXPECT_NO_THROW(test::settle(auth->signOut()));
        EXPECT_EQ(states.last(), "signedOut");
        EXPECT_EQ(services.tokens->token(), std::nullopt);
        ASSERT_EQ(services.server.requestCount(), 1);
        // The logout still carries the token that is gone from the store afterwards, so it has to
        // be read before it is cleared.
        EXPECT_EQ(services.server.last().header("Authorization"), "Bearer t1");
    }

    // Comes last because the server stays closed for the rest of the test. The restore cannot get
    // through either, so this sign-out starts from a validation stopped with a message and not
    // from an open session.
    services.server.close();
    auto auth = start("t2");
    settleSession();
    EXPECT_NO_THROW(test::settle(auth->signOut()));
    EXPECT_EQ(states.last(), "signedOut");
    EXPECT_EQ(services.tokens->token(), std::nullopt);
}

TEST_F(AuthControllerTest, ExpireSessionClearsAndSignsOut)
{
    serveAccount();
    auto auth = start("t1");
    settleSession();
    test::settle(auth->expireSession());
    EXPECT_EQ(states.last(), "signedOut");
    EXPECT_EQ(services.tokens->token(), std::nullopt);
}

TEST_F(AuthControllerTest, ChangePassword)
{
    serveAccount(R"("first_release":true,"must_change_password":true)");
    services.server.on("POST", "/auth/change-password", FakeResponse::empty(204));
    auto auth = start("t1");
    settleSession();
    test::settle(auth->changePassword("old", "new password!"));
    // Held in a variable because the account pointer taken from it is used on the lines that
    // follow.
    const AuthState after = container->read(authControllerProvider);
    const Account *a = signedInAccount(after);
    ASSERT_TRUE(a);
    // The change is applied to the account in memory: the served account still says true for both
    // flags, so reading it again would bring them back.
    EXPECT_FALSE(a->mustChangePassword);
    EXPECT_FALSE(a->firstRelease);
    EXPECT_EQ(services.server.last().body, R"({"current_password":"old","new_password":"new password!"})");

    services.server.on("POST", "/auth/change-password", FakeResponse::error(400, "wrong_password", "No"));
    EXPECT_THROW(test::settle(auth->changePassword("x", "y")), ApiFailure);
    EXPECT_EQ(states.last(), "signedIn u1") << "a refused change leaves the session";
}

TEST_F(AuthControllerTest, ChangePasswordWhileValidatingSignsOut)
{
    // Without an answer the controller stays in validation and has no account yet, the situation
    // this test needs.
    services.server.on("GET", "/auth/me", FakeResponse::hanging());
    auto auth = start("t1");
    ASSERT_TRUE(services.server.waitForRequests(1));
    test::settle(auth->changePassword("old", "new"));
    EXPECT_EQ(states.last(), "signedOut");
    // The one request is the hanging account check. The password change was not sent at all.
    EXPECT_EQ(services.server.requestCount(), 1);
}

TEST_F(AuthControllerTest, SwitchSpaceStoresAndValidatesTheNewToken)
{
    serveAccount();
    auto auth = start("t1");
    settleSession();
    services.server.on("POST", "/auth/switch-space", FakeResponse::json(200, test::loginJson("t2", "u2")));
    // Answers by token: "Bearer t2" gets u2 and anything else u1. Ending as u2 therefore proves
    // that the new token was used for the validation.
    services.server.on("GET", "/auth/me", [](const RecordedRequest &r) {
        return FakeResponse::json(
            200, test::accountJson(r.header("Authorization") == "Bearer t2" ? "u2" : "u1"));
    });
    test::settle(auth->switchSpace());
    EXPECT_EQ(services.tokens->token(), QString("t2"));
    EXPECT_EQ(states.last(), "signedIn u2");

    // A refused switch must leave both the session and the stored token as the successful one left
    // them.
    services.server.on("POST", "/auth/switch-space", FakeResponse::error(409, "no_linked_space", "No"));
    EXPECT_THROW(test::settle(auth->switchSpace()), ApiFailure);
    EXPECT_EQ(states.last(), "signedIn u2");
    EXPECT_EQ(services.tokens->token(), QString("t2"));
}

TEST_F(AuthControllerTest, LinkSpaceReadsTheAccountAgainWithTheSameToken)
{
    serveAccount();
    auto auth = start("t1");
    settleSession();
    services.server.on("POST", "/auth/link", FakeResponse::empty(204));
    services.server.on(
        "GET", "/auth/me", FakeResponse::json(200, test::accountJson("u1", R"("linked":true)")));
    // Cleared so that the list below shows only what linkSpace sends: the link and a new account
    // read, without a briefing and so without a full validation.
    services.server.clearRequests();
    test::settle(auth->linkSpace("bea", "pw"));
    EXPECT_EQ(services.requestLines(), (QStringList { "POST /auth/link", "GET /auth/me" }));
    EXPECT_TRUE(signedInAccount(container->read(authControllerProvider))->linked);
    EXPECT_EQ(services.tokens->token(), QString("t1"));
}

TEST_F(AuthControllerTest, DeletePersonalAccount)
{
    serveAccount(R"("space":"personal")");
    auto auth = start("t1");
    settleSession();
    // A wrong password first: the session and the token must survive a refused deletion, so that
    // the user can try again.
    services.server.on("DELETE", "/auth/personal-account", FakeResponse::error(400, "wrong_password", "No"));
    EXPECT_THROW(test::settle(auth->deletePersonalAccount("bad")), ApiFailure);
    EXPECT_EQ(states.last(), "signedIn u1");
    EXPECT_EQ(services.tokens->token(), QString("t1"));

    services.server.on("DELETE", "/auth/personal-account", FakeResponse::empty(204));
    test::settle(auth->deletePersonalAccount("good"));
    EXPECT_EQ(states.last(), "signedOut");
    EXPECT_EQ(services.tokens->token(), std::nullopt);
    EXPECT_EQ(services.server.last().body, R"({"password":"good"})");
}

TEST_F(AuthControllerTest, OperationsWithoutATokenSignOut)
{
    serveAccount();
    auto auth = start("t1");
    settleSession();
    // Each entry starts a fresh call when it is invoked, inside the loop and after the token has
    // been removed.
    const std::vector<std::function<QCoro::Task<>()>> calls {
        [&] { return auth->switchSpace(); },
        [&] { return auth->linkSpace("a", "b"); },
        [&] { return auth->deletePersonalAccount("p"); },
        [&] { return auth->changePassword("a", "b"); },
    };
    for (const auto &call : calls) {
        serveAccount();
        // The previous round ended signed out, so the session is opened again from the token put
        // back at the end of that round.
        test::settle(auth->retryValidation());
        // Taken from the store directly, without telling the controller. It still believes it is
        // signed in and has to notice when it looks for the token.
        services.tokens->setToken(std::nullopt);
        services.server.clearRequests();
        test::settle(call());
        EXPECT_EQ(states.last(), "signedOut");
        EXPECT_EQ(services.server.requestCount(), 0);
        services.tokens->setToken("t1");
    }
}

// A validation that an operation overtook publishes nothing and leaves the newer token alone.
TEST_F(AuthControllerTest, StaleValidationChangesNothing)
{
    // The old token is refused and any other accepted, so a late refusal can only belong to the
    // old check.
    services.server.on("GET", "/auth/me", [](const RecordedRequest &r) {
        if (r.header("Authorization") == "Bearer old")
            return FakeResponse::error(401, "not_authenticated", "Fuera");
        return FakeResponse::json(200, test::accountJson("u2"));
    });
    // Holds back answers to the old token alone. The sign-in in between uses no token or the new
    // one and runs through at once.
    network->delayAnswers(test::TestNetwork::withAuthorization("Bearer old"), std::chrono::milliseconds(300));
    services.server.on("GET", "/briefing", FakeResponse::json(200, "{}"));
    services.server.on("POST", "/auth/login", FakeResponse::json(200, test::loginJson("new", "u2")));
    auto auth = start("old");
    // The old check must have reached the server before it is abandoned, or there would be no late
    // answer to test.
    ASSERT_TRUE(services.server.waitForRequests(1));
    auth->abandonValidation();
    test::settle(auth->signIn("bea", "pw"));
    EXPECT_EQ(states.last(), "signedIn u2");
    // The old check's refusal arrives now, and has been handled once it is delivered.
    scheduler.advance(std::chrono::milliseconds(300));
    // Only answers that were held back are counted, hence 1. Without this wait the checks below
    // could pass before the old refusal had arrived.
    ASSERT_TRUE(test::spinUntil([&] { return network->delivered() == 1; }));
    test::drainEvents();
    EXPECT_EQ(states.last(), "signedIn u2");
    EXPECT_EQ(services.tokens->token(), QString("new"));
}

TEST_F(AuthControllerTest, ARefusalClearsOnlyTheTokenItValidated)
{
    // The refusal is for "old", but by the time it arrives the store holds "other". The session
    // ends all the same, yet clearing must be tied to the token that was checked, or it would
    // delete a newer one.
    services.server.on("GET", "/auth/me", FakeResponse::error(401, "not_authenticated", "Fuera"));
    network->delayAnswers(test::TestNetwork::toPath("/auth/me"), std::chrono::milliseconds(200));
    start("old");
    ASSERT_TRUE(services.server.waitForRequests(1));
    services.tokens->setToken("other"); // written meanwhile by another part of the client
    scheduler.advance(std::chrono::milliseconds(200));
    settleSession();
    EXPECT_EQ(states.last(), "signedOut");
    EXPECT_EQ(services.tokens->token(), QString("other"));
}

// An operation whose request is still out when the session ends (a sign-out, or an expiry reported
// by another screen) leaves it ended: signed out, no token stored, nothing published afterwards.
TEST_F(AuthControllerTest, AnOperationOvertakenByTheEndOfTheSessionKeepsItEnded)
{
    struct Operation
    {
        const char *name;
        QString path; // the request held back while the session ends
        std::function<QCoro::Task<>(AuthController &)> run;
    };
    const std::vector<Operation> operations {
        { "switch space", "/auth/switch-space", [](AuthController &a) { return a.switchSpace(); } },
        { "change password", "/auth/change-password",
            [](AuthController &a) { return a.changePassword("old", "new password!"); } },
        { "link space", "/auth/link", [](AuthController &a) { return a.linkSpace("bea", "pw"); } },
    };
    // Combined with the three operations these give six rounds, each with its own label in the
    // trace.
    const std::vector<std::pair<const char *, std::function<QCoro::Task<>(AuthController &)>>> endings {
        { "sign-out", [](AuthController &a) { return a.signOut(); } },
        { "expiry", [](AuthController &a) { return a.expireSession(); } },
    };
    serveAccount();
    // Gives t2, a token different from the current one, so that storing it after the end of the
    // session would be visible.
    services.server.on("POST", "/auth/switch-space", FakeResponse::json(200, test::loginJson("t2", "u2")));
    services.server.on("POST", "/auth/change-password", FakeResponse::empty(204));
    services.server.on("POST", "/auth/link", FakeResponse::empty(204));
    services.server.on("POST", "/auth/logout", FakeResponse::empty(204));
    auto auth = start("t1");
    settleSession();
    for (const auto &op : operations) {
        for (const auto &[ending, end] : endings) {
            SCOPED_TRACE(std::string(op.name) + " / " + ending);
            // The previous round cleared the token. Putting it back and validating again makes
            // each round start from an open session.
            services.tokens->setToken("t1");
            test::settle(auth->retryValidation());
            ASSERT_EQ(states.last(), "signedIn u1");
            // Removes the delay of the previous round, so that just this operation's path is held
            // back.
            network->clearDelays();
            network->delayAnswers(test::TestNetwork::toPath(op.path), std::chrono::seconds(1));
            // The counter runs on through the rounds, so the check further down compares with this
            // starting value.
            const int delivered = network->delivered();
            // The task starts running here and is kept, so the session can end while it waits; it
            // is brought to its end further down.
            auto running = op.run(*auth);
            // Ending the session before the request is out would test something else: an operation
            // that finds no token and sends nothing.
            ASSERT_TRUE(test::spinUntil(
                [&] { return !services.server.requestsTo("POST", op.path.toLatin1()).empty(); }));
            // Runs to completion while the operation is still waiting. The sign-out's own request
            // goes to /auth/logout, which is not held back.
            test::settle(end(*auth));
            ASSERT_EQ(states.last(), "signedOut");
            const int published = int(states.size());
            scheduler.advance(std::chrono::seconds(1)); // the operation's answer arrives
            // An exception from the overtaken operation would surface here and fail the test, so
            // it has to finish quietly as well.
            test::settle(std::move(running));
            EXPECT_EQ(network->delivered(), delivered + 1);
            test::drainEvents();
            EXPECT_EQ(states.last(), "signedOut");
            EXPECT_EQ(int(states.size()), published) << "nothing published after the end";
            EXPECT_EQ(services.tokens->token(), std::nullopt);
            // The final token alone would not show a value that was written and then cleared
            // again; the log of store calls does.
            const auto &calls = services.tokens->calls();
            EXPECT_EQ(std::count(calls.begin(), calls.end(), QStringLiteral("write t2")), 0)
                << "the switched space's token is never stored";
            // The next round may use the same path, and its wait for the request would be
            // satisfied at once by the one left from this round.
            services.server.clearRequests();
        }
    }
}

// A token is a header value: visible ASCII and not empty. Anything else is refused as an
// unreadable answer at sign-in and at the space switch (nothing stored, nothing sent with it), and
// a stored one counts as no session.
struct BadToken
{
    const char *name;
    QByteArray json; // as it stands inside the answer's JSON string
    QString value;
};

// In the json column "\\r" is a backslash and an r, which the JSON parser turns into a carriage
// return. The NUL entry passes the length 5 (t, o, k, NUL, x), since reading up to the terminator
// would stop after "tok". The two bytes c3 a9 are the UTF-8 form of U+00E9.
const std::vector<BadToken> badTokens {
    { "carriage return", "tok\\rX-Injected: yes", QStringLiteral("tok\rX-Injected: yes") },
    { "line feed", "tok\\nX-Injected: yes", QStringLiteral("tok\nX-Injected: yes") },
    { "header injection", "tok\\r\\nX-Injected: yes", QStringLiteral("tok\r\nX-Injected: yes") },
    { "NUL", "tok\\u0000x", QString::fromUtf16(u"tok\u0000x", 5) },
    { "blank", "tok x", QStringLiteral("tok x") },
    { "non-ASCII letter", "tok\xc3\xa9", QStringLiteral("tok\u00e9") },
    { "empty", "", QString() },
};

TEST_F(AuthControllerTest, ATokenThatIsNoHeaderValueIsRefusedAtSignIn)
{
    auto auth = start(std::nullopt);
    settleSession();
    for (const auto &t : badTokens) {
        SCOPED_TRACE(t.name);
        services.server.on("POST", "/auth/login", FakeResponse::json(200, test::loginJson(t.json, "u1")));
        services.server.clearRequests();
        // The server answers 200, so this is no refusal by the service: the client itself rejects
        // the token while reading the answer.
        EXPECT_THROW(test::settle(auth->signIn("ana", "pw")), ReadError) << "an unreadable answer";
        EXPECT_EQ(states.last(), "signedOut");
        EXPECT_EQ(services.tokens->token(), std::nullopt);
        // A lone login request shows that validation did not begin, as /auth/me would have carried
        // the token.
        EXPECT_EQ(services.requestLines(), QStringList { "POST /auth/login" }) << "never sent";
    }
    // Looks at the whole log after the loop, because a token stored for a moment and removed again
    // would escape the check on the current value.
    EXPECT_TRUE(std::none_of(services.tokens->calls().begin(), services.tokens->calls().end(),
        [](const QString &c) { return c.startsWith("write"); }));
}

TEST_F(AuthControllerTest, ATokenThatIsNoHeaderValueIsRefusedAtTheSpaceSwitch)
{
    serveAccount();
    // One good session is used for the whole loop. Each refused switch must leave it intact, or
    // the next round would start signed out.
    auto auth = start("t1");
    settleSession();
    for (const auto &t : badTokens) {
        SCOPED_TRACE(t.name);
        services.server.on(
            "POST", "/auth/switch-space", FakeResponse::json(200, test::loginJson(t.json, "u2")));
        services.server.clearRequests();
        EXPECT_THROW(test::settle(auth->switchSpace()), ReadError) << "an unreadable answer";
        EXPECT_EQ(states.last(), "signedIn u1") << "the session stays as it was";
        EXPECT_EQ(services.tokens->token(), QString("t1"));
        EXPECT_EQ(services.requestLines(), QStringList { "POST /auth/switch-space" }) << "never sent";
    }
}

TEST_F(AuthControllerTest, AStoredTokenThatIsNoHeaderValueIsNoSession)
{
    serveAccount();
    for (const auto &t : badTokens) {
        SCOPED_TRACE(t.name);
        services.server.clearRequests();
        states.clear();
        // The bad value goes straight into the store, as if left by an earlier run. For the empty
        // entry the store holds an empty text, which is not the same as holding nothing.
        start(t.value);
        settleSession();
        EXPECT_EQ(states, (QStringList { "checking", "signedOut" }));
        EXPECT_EQ(services.tokens->token(), std::nullopt) << "removed from the store";
        EXPECT_EQ(services.server.requestCount(), 0);
        // Nor does any request for the signed-in user send it.
        services.tokens->setToken(t.value);
        // The restore has just removed the token, so it was put back first. requireToken reads the
        // store without the controller and must therefore turn the value down by itself.
        try {
            test::settle(requireToken(services.tokens));
            ADD_FAILURE() << "the token was handed out";
        } catch (const ApiFailure &f) {
            EXPECT_EQ(f.code(), QStringLiteral("not_authenticated"));
        }
        // The listener is released before the container it belongs to, so the next round begins
        // with neither.
        subscription = {};
        container.reset();
    }
}

TEST_F(AuthControllerTest, UnreadableStoreAtStartSignsOut)
{
    // Makes the store fail with an exception that is neither ApiFailure nor ReadError. The start
    // must still leave "checking", or the user would be stuck there.
    services.tokens->setFailure(std::make_exception_ptr(std::runtime_error("locked")));
    start(std::nullopt);
    settleSession();
    EXPECT_EQ(states, (QStringList { "checking", "signedOut" }));
}

} // namespace
} // namespace kivo
