#pragma once

#include "Await.h"
#include "FakeHttpServer.h"
#include "core/async/Launch.h"
#include "core/network/ApiClientProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/auth/data/MemoryTokenStore.h"
#include "features/auth/data/TokenStoreProvider.h"

#include <QByteArray>

#include <memory>
#include <vector>

namespace kivo::test {

// Runs the event loop until the task has finished; returns its result or rethrows its failure
// (QCoro's waitFor never returns from a task that throws).
template<typename T>
T settle(QCoro::Task<T> task, int timeoutMs = 5000)
{
    bool done = false;
    std::exception_ptr failure;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    [](QCoro::Task<T> t, bool &done, std::exception_ptr &failure, auto &result) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(t);
                result = true;
            } else {
                result = co_await std::move(t);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    }(std::move(task), done, failure, result);
    if (!spinUntil([&] { return done; }, timeoutMs))
        throw std::runtime_error("the task did not finish in time");
    if (failure)
        std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

// An account as the service sends it.
inline QByteArray accountJson(const QByteArray &id, const QByteArray &extra = {})
{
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
