/*
 * Builds the API client around a network manager of its own and registers a disposal hook that
 * aborts running replies and drops connections, even while callers still hold the client.
 */
#include "core/network/ApiClientProvider.h"

#include "core/config/BuildConfig.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <stdexcept>

namespace kivo {

namespace {

// Ends every exchange still running (its caller gets "server_unavailable") and drops the
// idle connections.
void close(QNetworkAccessManager &http)
{
    // The list is a copy: abort() emits finished at once, so code waiting on a reply may run
    // inside the loop.
    const auto replies = http.findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    for (QNetworkReply *reply : replies)
        reply->abort();
    http.clearConnectionCache();
    http.clearAccessCache();
}

} // namespace

std::shared_ptr<ApiClient> createApiClient(Ref &ref, const QString &baseUrl)
{
    if (!isAllowedApiUrl(baseUrl))
        throw std::logic_error("KIVO_API_URL debe usar HTTPS en una compilación final.");
    auto http = std::make_shared<QNetworkAccessManager>();
    // Held weakly, so the hook does not keep the manager alive once clients and exchanges let it
    // go.
    ref.onDispose([weak = std::weak_ptr<QNetworkAccessManager>(http)] {
        if (auto h = weak.lock())
            close(*h);
    });
    return std::make_shared<ApiClient>(std::move(http), baseUrl);
}

const Provider<std::shared_ptr<ApiClient>> apiClientProvider(
    Keep::Kept, "apiClientProvider", [](Ref &ref) { return createApiClient(ref, BuildConfig::apiUrl()); });

} // namespace kivo
