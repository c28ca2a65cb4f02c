#pragma once

#include "../session/TestNetwork.h"
#include "Await.h"
#include "FakeHttpServer.h"
#include "Finish.h"

#include "core/async/ManualScheduler.h"
#include "core/json/Json.h"
#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/auth/application/AuthController.h"
#include "features/session/data/TokenStoreProvider.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>

#include <memory>

namespace kivo::test {

// A token store in memory that records how often it was cleared.
class TestTokenStore final : public TokenStore
{
public:
    explicit TestTokenStore(std::optional<QString> token) : m_token(std::move(token)) { }

    QCoro::Task<std::optional<QString>> read() override
    {
        std::optional<QString> copy = m_token; // co_return of a member would move it away
        co_return copy;
    }
    QCoro::Task<> write(QString token) override
    {
        m_token = std::move(token);
        co_return;
    }
    QCoro::Task<> clear() override
    {
        ++m_clears;
        m_token.reset();
        co_return;
    }

    const std::optional<QString> &token() const { return m_token; }
    void setToken(std::optional<QString> token) { m_token = std::move(token); }
    int clears() const { return m_clears; }

private:
    std::optional<QString> m_token;
    int m_clears = 0;
};

// A provider container wired to the fake server, an in-memory token store holding "tok-1" and
// the manual scheduler.
class TeamworkTest : public ::testing::Test
{
protected:
    TeamworkTest() : scoped(scheduler) { }

    void SetUp() override
    {
        container = std::make_unique<ProviderContainer>(overrides());
        // The session controller is built first, as in the application, so a lost session ends there.
        (void)container->read(authControllerProvider);
    }
    void TearDown() override
    {
        container.reset();
        drainEvents();
    }

    virtual std::vector<Override> overrides()
    {
        auto client = std::make_shared<ApiClient>(network, server.baseUrl());
        return {
            overrideWithValue(apiClientProvider, client),
            overrideWithValue(tokenStoreProvider, std::shared_ptr<TokenStore>(tokens)),
            // The real session controller, without the restore it starts at launch.
            overrideWith(
                authControllerProvider, [](Ref &ref) { return std::make_shared<AuthController>(ref); }),
        };
    }

    // The session was ended: signed out and the token cleared.
    bool sessionEnded()
    {
        return std::holds_alternative<SignedOut>(container->read(authControllerProvider)) && !tokens->token();
    }
    // How many times the session was ended (each clears the token once).
    int expirations() const { return tokens->clears(); }

    // The JSON body of a recorded request.
    static Json bodyOf(const RecordedRequest &r)
    {
        return r.body.isEmpty() ? Json() : Json::parse(r.body.toStdString());
    }

    ManualScheduler scheduler;
    ScopedScheduler scoped;
    FakeHttpServer server;
    std::shared_ptr<TestNetwork> network = std::make_shared<TestNetwork>();
    std::shared_ptr<TestTokenStore> tokens = std::make_shared<TestTokenStore>(QStringLiteral("tok-1"));
    std::unique_ptr<ProviderContainer> container;
};

} // namespace kivo::test
