#pragma once

// What the personal, briefing and platform tests share: a container wired to the fake server with an
// in-memory token, the contract table runner, and the stand-in started as a process.

#include "Await.h"
#include "FakeHttpServer.h"
#ifdef KIVO_STANDIN_PATH
#include "StandinService.h"
#endif

#include "core/async/ManualScheduler.h"
#include "core/json/Json.h"
#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/network/ApiFailure.h"
#include "core/state/ProviderContainer.h"
#include "features/session/data/TokenStore.h"
#include "features/session/data/TokenStoreProvider.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kivo::test {

class TestTokenStore final : public TokenStore
{
public:
    explicit TestTokenStore(std::optional<QString> token) : m_token(std::move(token)) { }

    QCoro::Task<std::optional<QString>> read() override
    {
        std::optional<QString> copy = m_token;
        co_return copy;
    }
    QCoro::Task<> write(QString token) override
    {
        m_token = std::move(token);
        co_return;
    }
    QCoro::Task<> clear() override
    {
        m_token.reset();
        co_return;
    }

private:
    std::optional<QString> m_token;
};

// One request an operation must send.
struct Expected
{
    QByteArray method;
    QByteArray target; // path and query exactly as sent
    std::optional<QByteArray> body; // the body bytes; nothing for a request without a body
};

// One operation: what the fake answers, the call (which checks what it read) and what must be sent.
struct Contract
{
    std::string name;
    std::vector<FakeResponse> answers;
    std::function<QCoro::Task<>(ProviderContainer &)> call;
    std::vector<Expected> requests;
    bool json = true; // a JSON request (else an upload or a download)
};

class SpacesApiTest : public ::testing::Test
{
protected:
    SpacesApiTest() : scoped(scheduler) { }

    void SetUp() override
    {
        auto client = std::make_shared<ApiClient>(std::make_shared<QNetworkAccessManager>(), server.baseUrl());
        container = std::make_unique<ProviderContainer>(std::vector<Override> {
            overrideWithValue(apiClientProvider, client),
            overrideWithValue(tokenStoreProvider, std::shared_ptr<TokenStore>(tokens)),
        });
    }
    void TearDown() override
    {
        container.reset();
        drainEvents();
    }

    // Every operation sends exactly its requests and reads its answers.
    void runContracts(const std::vector<Contract> &contracts)
    {
        for (const Contract &c : contracts) {
            SCOPED_TRACE(c.name);
            server.clearRequests();
            for (const FakeResponse &a : c.answers)
                server.enqueue(a);
            EXPECT_NO_THROW(await(c.call(*container)));
            ASSERT_EQ(server.requestCount(), int(c.requests.size()));
            for (std::size_t i = 0; i < c.requests.size(); ++i) {
                const RecordedRequest &r = server.requests()[i];
                const Expected &e = c.requests[i];
                EXPECT_EQ(r.method, e.method);
                EXPECT_EQ(r.target, e.target);
                EXPECT_EQ(r.header("Authorization"), QByteArray("Bearer tok-1"));
                if (c.json) {
                    EXPECT_EQ(r.header("Content-Type"), QByteArray("application/json"));
                }
                if (e.body) {
                    EXPECT_EQ(r.body, *e.body); // the bytes: keys, values and their order
                } else if (c.json) {
                    EXPECT_TRUE(r.body.isEmpty()) << r.body.toStdString();
                }
            }
        }
    }

    // Without a token every operation fails with "not_authenticated" and nothing is sent.
    void runWithoutToken(const std::vector<Contract> &contracts)
    {
        await(tokens->clear());
        for (const Contract &c : contracts) {
            SCOPED_TRACE(c.name);
            try {
                await(c.call(*container));
                ADD_FAILURE() << "no failure";
            } catch (const ApiFailure &f) {
                EXPECT_EQ(f.code(), QStringLiteral("not_authenticated"));
                EXPECT_EQ(f.message(), QStringLiteral("Inicia sesión de nuevo."));
            }
        }
        EXPECT_EQ(server.requestCount(), 0);
    }

    // Watches a query until its load settled; the watch ends with the call.
    template<typename P>
    typename P::State settle(const P &provider)
    {
        Subscription s = container->watch(provider, [](const auto &) {});
        auto &e = container->element(provider);
        EXPECT_TRUE(spinUntil([&] { return !e.state().isLoading(); }));
        return e.state();
    }

    ManualScheduler scheduler;
    ScopedScheduler scoped;
    FakeHttpServer server;
    std::shared_ptr<TestTokenStore> tokens = std::make_shared<TestTokenStore>(QStringLiteral("tok-1"));
    std::unique_ptr<ProviderContainer> container;
};

#ifdef KIVO_STANDIN_PATH
// The stand-in service as a child process on a free port.
class StandinTest : public StandinFixture
{
protected:
    // Signs the sample account in (and into its linked space when asked) and builds a container
    // that uses its token.
    void signIn(const char *user, const char *password, bool linkedSpace = false)
    {
        QString token = tokenOf(standin.login(user, password));
        if (linkedSpace) {
            PostOptions sw;
            sw.body = Json::object();
            sw.token = token;
            const auto answer = await(client->post(QStringLiteral("/auth/switch-space"), std::move(sw)));
            ASSERT_TRUE(answer);
            token = tokenOf(*answer);
        }
        bearer = token;
        container = standin.containerFor(std::make_shared<TestTokenStore>(token));
    }

    // The failure code of a call, or "" when it succeeded.
    template<typename T>
    static QString codeOf(QCoro::Task<T> task)
    {
        try {
            await(std::move(task));
        } catch (const ApiFailure &f) {
            return f.code();
        }
        return QString();
    }

    QString bearer; // the signed-in token
};
#endif

} // namespace kivo::test
