/*
 * Gives each test its own server, client, token store and container, joined so that calls made
 * through api() go over HTTP to the fake server. The container is null until SetUp has run, so
 * api() cannot be used earlier. Tests queue answers on server and steer tokens directly, since the
 * API works with those same objects.
 */
#pragma once

#include "Await.h"
#include "FakeHttpServer.h"

#include "core/json/Json.h"
#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/session/data/MemoryTokenStore.h"
#include "features/session/data/TokenStoreProvider.h"
#include "features/business/data/BusinessProviders.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>

#include <memory>

namespace kivo::test {

// A provider container wired to the fake server and an in-memory token store holding "tok-1".
class BusinessTest : public ::testing::Test
{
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
        // The container goes first, and pending events then run while the server, client and token
        // store still exist.
        container.reset();
        drainEvents();
    }

    std::shared_ptr<BusinessApi> api() { return container->read(businessApiProvider); }

    FakeHttpServer server;
    std::shared_ptr<ApiClient> client;
    std::shared_ptr<MemoryTokenStore> tokens = std::make_shared<MemoryTokenStore>(QStringLiteral("tok-1"));
    std::unique_ptr<ProviderContainer> container;
};

} // namespace kivo::test
