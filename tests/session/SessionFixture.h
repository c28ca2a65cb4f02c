/*
 * Supplies what the session tests share: a blocking wait for a coroutine, the JSON of account and
 * login replies, and a set of fake services. A test passes overrides() to its ProviderContainer,
 * which then builds its API client on the fake server's address and uses the same token store the
 * test holds. SessionServices has to outlive that container.
 */
#pragma once

#include "Await.h"
#include "FakeHttpServer.h"
#include "core/async/Launch.h"
#include "core/network/ApiClientProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/session/data/MemoryTokenStore.h"
#include "features/session/data/TokenStoreProvider.h"

#include <QByteArray>

#include <memory>
#include <vector>

namespace kivo::test {

// The shared await, under the name these tests use.
template<typename T>
T settle(QCoro::Task<T> task, int timeoutMs = 5000)
{
    return await(std::move(task), timeoutMs);
}

// An account as the service sends it.
inline QByteArray accountJson(const QByteArray &id, const QByteArray &extra = {})
{
    // The extra text is bare pairs such as "experience":"company", without braces or a leading
    // comma; the comma is added here when there is something to add.
    return "{\"id\":\"" + id
        + "\",\"display_name\":\"Ana Torres\",\"role\":\"owner\",\"must_change_password\":false"
        + (extra.isEmpty() ? QByteArray() : "," + extra) + "}";
}

inline QByteArray loginJson(const QByteArray &token, const QByteArray &id, const QByteArray &extra = {})
{
    return "{\"token\":\"" + token + "\",\"account\":" + accountJson(id, extra) + "}";
}

// The fake service, a memory token store and failures of launched coroutines, for one test.
struct SessionServices
{
    FakeHttpServer server;
    std::shared_ptr<MemoryTokenStore> tokens = std::make_shared<MemoryTokenStore>();
    std::vector<std::exception_ptr> unhandled;

    SessionServices()
    {
        // The handler is shared by the whole process and captures this, so the destructor has to
        // clear it, and two of these objects should not live at once.
        setUnhandledFailureHandler([this](std::exception_ptr e) { unhandled.push_back(e); });
    }
    ~SessionServices() { setUnhandledFailureHandler(nullptr); }

    std::vector<Override> overrides()
    {
        const QString base = server.baseUrl();
        std::vector<Override> o;
        o.push_back(
            overrideWith(apiClientProvider, Provider<std::shared_ptr<ApiClient>>::Factory([base](Ref &ref) {
                return createApiClient(ref, base);
            })));
        o.push_back(overrideWithValue(tokenStoreProvider, std::shared_ptr<TokenStore>(tokens)));
        return o;
    }

    // The requests as "METHOD target".
    QStringList requestLines() const
    {
        QStringList out;
        for (const auto &r : server.requests())
            out << QString::fromLatin1(r.method + " " + r.target);
        return out;
    }
};

} // namespace kivo::test
