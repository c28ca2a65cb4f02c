/*
 * Runs the data layer's real providers against a local fake HTTP server, so tests exercise actual
 * requests without a backend. SetUp builds the client from the server's base URL and overrides the
 * client and token store providers; whatever is then read from the container talks to that server
 * with that token. Tests script answers on the server, change the token through the shared store,
 * and await the returned tasks. The two free helpers turn a task's exception into a value that can
 * be asserted on.
 */
#pragma once

#include "Await.h"
#include "FakeHttpServer.h"

#include "core/json/Json.h"
#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/assistant/data/AssistantChat.h"
#include "features/assistant/data/AssistantSettingsApi.h"
#include "features/assistant/data/SmartNoticesApi.h"
#include "features/session/data/MemoryTokenStore.h"
#include "features/session/data/TokenStoreProvider.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>

#include <exception>
#include <memory>
#include <optional>

namespace kivo::test {

// A provider container wired to the fake server and an in-memory token store holding "tok-1".
class AssistantDataTest : public ::testing::Test
{
public:
    std::shared_ptr<AssistantChat> chat() { return container->read(assistantChatProvider); }
    std::shared_ptr<AssistantSettingsApi> settings() { return container->read(assistantSettingsApiProvider); }
    std::shared_ptr<SmartNoticesApi> notices() { return container->read(smartNoticesApiProvider); }

protected:
    void SetUp() override
    {
        client = std::make_shared<ApiClient>(std::make_shared<QNetworkAccessManager>(), server.baseUrl());
        container = std::make_unique<ProviderContainer>(std::vector<Override> {
            overrideWithValue(apiClientProvider, client),
            overrideWithValue(tokenStoreProvider, std::shared_ptr<TokenStore>(tokens)),
        });
    }
    void TearDown() override
    {
        // The container goes first, then pending events run while the server, client and token
        // store still exist, since members are destroyed only after TearDown.
        container.reset();
        drainEvents();
    }

    FakeHttpServer server;
    std::shared_ptr<ApiClient> client;
    std::shared_ptr<MemoryTokenStore> tokens = std::make_shared<MemoryTokenStore>(QStringLiteral("tok-1"));
    std::unique_ptr<ProviderContainer> container;
};

// The failure a finished task ended with, or nothing when it succeeded.
template<typename T>
std::exception_ptr failureOf(QCoro::Task<T> task)
{
    try {
        await(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// The ChatUnavailable a task ended with; a test failure when it ended otherwise.
template<typename T>
std::optional<ChatUnavailable> unavailableOf(QCoro::Task<T> task)
{
    const std::exception_ptr failure = failureOf(std::move(task));
    if (!failure) {
        ADD_FAILURE() << "no failure";
        return std::nullopt;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const ChatUnavailable &u) {
        // Returned by value, because the exception object belongs to the exception pointer, which
        // ends with this function.
        return u;
    } catch (const std::exception &e) {
        ADD_FAILURE() << "another failure: " << e.what();
    }
    // ADD_FAILURE does not stop the test, so callers must check the optional before using it.
    return std::nullopt;
}

} // namespace kivo::test
