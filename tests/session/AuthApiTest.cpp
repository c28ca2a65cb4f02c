/*
 * Drives AuthApi against a local test server and compares what goes over the wire with what the
 * client should send, then feeds it good, malformed and failing answers. Calls run to their end
 * through settle, which hands their exceptions to the test: ApiFailure for a refusal or an
 * unreachable service, ReadError for an answer that cannot be read. The preparation step is
 * covered separately because it swallows some failures and has a time limit, which is tested on a
 * manual clock. The last test covers requireToken, which reads the token from a store without any
 * server.
 */
#include "SessionFixture.h"

#include "core/async/ManualScheduler.h"
#include "core/json/ReadError.h"
#include "features/auth/data/AuthApi.h"

#include <gtest/gtest.h>

#include <functional>

namespace kivo {
namespace {

using test::FakeResponse;

class AuthApiTest : public ::testing::Test
{
protected:
    // Builds the container on first use, so a test can set up services before anything reads them.
    // Later calls reuse the same container.
    std::shared_ptr<AuthApi> api()
    {
        if (!container)
            container = std::make_unique<ProviderContainer>(services.overrides());
        return container->read(authApiProvider);
    }
    test::SessionServices services;
    // Declared after services and so destroyed before it, since it was built from the overrides
    // that services supplied.
    std::unique_ptr<ProviderContainer> container;
};

TEST_F(AuthApiTest, RequestsPathsBodiesAndTokens)
{
    struct Case
    {
        const char *name;
        std::function<QCoro::Task<>(AuthApi &)> call;
        QByteArray method;
        QByteArray target;
        QByteArray body; // null: no body
        QByteArray authorization; // null: no header
    };
    // Bodies are compared byte for byte, so the order of the JSON keys counts too. The order of
    // arguments is not that of the keys: resetPassword takes the code first and the address
    // second, while the body starts with the address.
    const std::vector<Case> cases {
        { "login",
            [](AuthApi &a) -> QCoro::Task<> {
                // The blanks around the password must arrive untouched, because they may be part
                // of it.
                co_await a.login("desktop", "KIVO para linux", "ana", " pw ");
            },
            "POST", "/auth/login",
            R"({"identifier":"ana","password":" pw ","device_name":"KIVO para linux","client":"desktop"})",
            {} },
        { "me", [](AuthApi &a) -> QCoro::Task<> { co_await a.me("t1"); }, "GET", "/auth/me", "",
            "Bearer t1" },
        { "switchSpace", [](AuthApi &a) -> QCoro::Task<> { co_await a.switchSpace("t1"); }, "POST",
            "/auth/switch-space", "{}", "Bearer t1" },
        { "logout", [](AuthApi &a) -> QCoro::Task<> { co_await a.logout("t1"); }, "POST", "/auth/logout",
            "{}", "Bearer t1" },
        { "changePassword",
            [](AuthApi &a) -> QCoro::Task<> { co_await a.changePassword("old", "new", "t1"); }, "POST",
            "/auth/change-password", R"({"current_password":"old","new_password":"new"})", "Bearer t1" },
        { "deletePersonalAccount",
            [](AuthApi &a) -> QCoro::Task<> { co_await a.deletePersonalAccount("pw", "t1"); }, "DELETE",
            "/auth/personal-account", R"({"password":"pw"})", "Bearer t1" },
        { "forgotPassword", [](AuthApi &a) -> QCoro::Task<> { co_await a.forgotPassword("a@b.c"); }, "POST",
            "/auth/forgot-password", R"({"email":"a@b.c"})", {} },
        { "resetPassword",
            [](AuthApi &a) -> QCoro::Task<> { co_await a.resetPassword("123456", "a@b.c", "new"); }, "POST",
            "/auth/reset-password", R"({"email":"a@b.c","code":"123456","new_password":"new"})", {} },
        { "register", [](AuthApi &a) -> QCoro::Task<> { co_await a.registerAccount("Ana", "a@b.c", "pw"); },
            "POST", "/auth/register",
            R"({"email":"a@b.c","display_name":"Ana","password":"pw","adult_confirmed":true,"account_type":"personal"})",
            {} },
        { "verifyEmail", [](AuthApi &a) -> QCoro::Task<> { co_await a.verifyEmail("123456", "a@b.c"); },
            "POST", "/auth/verify-email", R"({"email":"a@b.c","code":"123456"})", {} },
        { "resendCode", [](AuthApi &a) -> QCoro::Task<> { co_await a.resendCode("a@b.c"); }, "POST",
            "/auth/resend-code", R"({"email":"a@b.c"})", {} },
        { "linkSpace", [](AuthApi &a) -> QCoro::Task<> { co_await a.linkSpace("bea", "pw", "t1"); }, "POST",
            "/auth/link", R"({"identifier":"bea","password":"pw"})", "Bearer t1" },
    };
    // Sign-in and space switch need a token with an account, and /auth/me needs an account, or the
    // client would throw ReadError. The remaining calls are content with an empty 204.
    services.server.setFallback([](const test::RecordedRequest &r) {
        if (r.path() == "/auth/me")
            return FakeResponse::json(200, test::accountJson("u1"));
        if (r.path() == "/auth/login" || r.path() == "/auth/switch-space")
            return FakeResponse::json(200, test::loginJson("t2", "u1"));
        return FakeResponse::empty(204);
    });
    auto a = api();
    for (const auto &c : cases) {
        // Cleared for each case so that the count of 1 below also proves that a call sends no
        // second request.
        services.server.clearRequests();
        test::settle(c.call(*a));
        ASSERT_EQ(services.server.requestCount(), 1) << c.name;
        const auto &r = services.server.last();
        EXPECT_EQ(r.method, c.method) << c.name;
        EXPECT_EQ(r.target, c.target) << c.name;
        EXPECT_EQ(r.body, c.body) << c.name;
        // Qt treats a null and an empty QByteArray as equal, so the {} entries match a request
        // that carries no token.
        EXPECT_EQ(r.header("Authorization"), c.authorization) << c.name;
        EXPECT_EQ(r.header("Content-Type"), "application/json") << c.name;
    }
}

TEST_F(AuthApiTest, SignInAnswers)
{
    auto a = api();
    services.server.enqueue(FakeResponse::json(200, test::loginJson("tok", "u1")));
    EXPECT_EQ(test::settle(a->login("desktop", "d", "i", "p")).token, "tok");

    // In turn: no account, an account lacking required keys, no token, a token that is a number,
    // and an empty body. The status is 200 in all five, so the client must judge by the content.
    const std::vector<QByteArray> malformed {
        R"({"token":"tok"})",
        R"({"token":"tok","account":{"id":"u1"}})",
        R"({"account":)" + test::accountJson("u1") + "}",
        R"({"token":5,"account":)" + test::accountJson("u1") + "}",
        "",
    };
    for (const auto &body : malformed) {
        services.server.enqueue(body.isEmpty() ? FakeResponse::empty(200) : FakeResponse::json(200, body));
        EXPECT_THROW(test::settle(a->login("desktop", "d", "i", "p")), ReadError) << body.toStdString();
    }

    // A proper refusal keeps the service's own code and message, which the caller can show; it
    // must not turn into a ReadError like the answers above.
    services.server.enqueue(FakeResponse::error(401, "invalid_credentials", "Mal"));
    try {
        test::settle(a->login("desktop", "d", "i", "p"));
        FAIL() << "no failure";
    } catch (const ApiFailure &f) {
        EXPECT_EQ(f.code(), "invalid_credentials");
        EXPECT_EQ(f.message(), "Mal");
    }
}

TEST_F(AuthApiTest, PrepareSendsTheOffsetAndLetsOnlyTwoFailuresThrough)
{
    // Not const, because the last part of the test switches this account to the platform
    // experience.
    Account account = Account::fromJson(parseJson(test::accountJson("u1")));
    struct Case
    {
        FakeResponse answer;
        QString throws; // empty: completes
    };
    // A missing briefing must not keep anyone out, so 403 and 404 count as completed. What gets
    // through is a lost session (401) and a service that is down; 500 and 503 with an HTML body
    // both become server_unavailable.
    const std::vector<Case> cases {
        { FakeResponse::json(200, "{}"), "" },
        { FakeResponse::error(403, "forbidden", "No"), "" },
        { FakeResponse::error(404, "not_found", "No"), "" },
        { FakeResponse::text(500, "<html>"), "server_unavailable" },
        { FakeResponse::error(401, "not_authenticated", "Fuera"), "not_authenticated" },
        { FakeResponse::text(503, "<html>"), "server_unavailable" },
    };
    auto a = api();
    for (const auto &c : cases) {
        services.server.clearRequests();
        services.server.enqueue(c.answer);
        // Stays empty when prepare completes, which is what an empty throws entry stands for.
        QString code;
        try {
            test::settle(a->prepare("t1", account));
        } catch (const ApiFailure &f) {
            code = f.code();
        }
        EXPECT_EQ(code.toStdString(), c.throws.toStdString());
        ASSERT_EQ(services.server.requestCount(), 1);
        // Europe/Madrid in winter.
        EXPECT_EQ(services.server.last().target, "/briefing?tz_offset_minutes=60");
        EXPECT_EQ(services.server.last().header("Authorization"), "Bearer t1");
    }

    services.server.clearRequests();
    account.experience = "platform";
    test::settle(a->prepare("t1", account));
    EXPECT_EQ(services.server.requestCount(), 0) << "the platform experience prepares nothing";
}

TEST_F(AuthApiTest, PrepareTimesOutAsUnreachable)
{
    // Replaces real waiting: the time limit runs out when the test moves this clock, so the test
    // takes no eleven seconds.
    ManualScheduler scheduler;
    ScopedScheduler scoped(scheduler);
    auto a = api();
    services.server.enqueue(FakeResponse::hanging());
    Account account = Account::fromJson(parseJson(test::accountJson("u1")));
    // Empty until a failure arrives, so a prepare that completes normally would show up as a
    // mismatch at the end.
    std::optional<QString> code;
    bool done = false;
    // The coroutine writes to code and done by reference while the test goes on, so the test has
    // to wait for done before it compares the result.
    launch([&]() -> QCoro::Task<> {
        try {
            co_await a->prepare("t1", account);
        } catch (const ApiFailure &f) {
            code = f.code();
        }
        done = true;
    });
    // The request must be out before the clock moves. Otherwise the time could pass before the
    // call had begun to wait.
    ASSERT_TRUE(services.server.waitForRequests(1));
    scheduler.advance(std::chrono::seconds(11));
    ASSERT_TRUE(test::spinUntil([&] { return done; }));
    // A time-out carries the same code as a service that is down, so callers need no separate case
    // for it.
    EXPECT_EQ(code, QString("server_unavailable"));
}

} // namespace
} // namespace kivo

namespace kivo {
namespace {

TEST(TokenRuleTest, FeatureRequestsNeedAStoredToken)
{
    // No stored token and a stored empty text both mean that nobody is signed in. Neither may lead
    // to a request with an empty Bearer value.
    for (const std::optional<QString> &stored : { std::optional<QString>(), std::optional<QString>("") }) {
        auto store = std::make_shared<MemoryTokenStore>(stored);
        try {
            test::settle(requireToken(store));
            FAIL() << "no failure";
        } catch (const ApiFailure &f) {
            EXPECT_EQ(f.code(), "not_authenticated");
            EXPECT_EQ(f.message(), "Inicia sesión de nuevo.");
        }
    }
    auto store = std::make_shared<MemoryTokenStore>(QString("t1"));
    EXPECT_EQ(test::settle(requireToken(store)), "t1");
    EXPECT_EQ(store->token(), QString("t1")) << "reading leaves the token stored";
}

} // namespace
} // namespace kivo
