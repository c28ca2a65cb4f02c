/*
 * Reads the AI overview and changes company plans and plan definitions over the network. Each
 * method awaits authorize() first and sends its request with the client and token it gets. The two
 * writes return nothing and do not refresh platformOverviewProvider, so the caller must invalidate
 * it to see their effect.
 */
#include "features/platform/data/PlatformApi.h"

#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/network/PathSegment.h"
#include "features/session/data/TokenStoreProvider.h"

namespace kivo {

QCoro::Task<PlatformOverview> PlatformApi::overview() const
{
    const Authorized a = co_await authorize();
    const auto answer = co_await a.client->get(QStringLiteral("/platform/ai"), a.token);
    co_return PlatformOverview::fromJson(answerOrNull(answer));
}

QCoro::Task<> PlatformApi::setPlan(QString companyId, QString planCode, bool suspended) const
{
    const QString path = QStringLiteral("/platform/ai/companies/") + pathSegment(companyId);
    Json body = Json::object();
    body["plan"] = toJson(planCode);
    // The flag is the only source of the status: a caller changing just the plan must pass the
    // current flag, or a suspended company would be sent as "active".
    body["status"] = suspended ? "suspended" : "active";
    const Authorized a = co_await authorize();
    co_await a.client->put(path, std::move(body), a.token);
}

QCoro::Task<> PlatformApi::editPlan(QString planCode, Json body) const
{
    const QString path = QStringLiteral("/platform/plans/") + pathSegment(planCode);
    const Authorized a = co_await authorize();
    co_await a.client->put(path, std::move(body), a.token);
}

const Provider<std::shared_ptr<PlatformApi>> platformApiProvider(
    Keep::Kept, "platformApiProvider", [](Ref &ref) {
        return std::make_shared<PlatformApi>(ref.watch(apiClientProvider), ref.watch(tokenStoreProvider));
    });

const QueryProvider<PlatformOverview> platformOverviewProvider(
    Keep::AutoRelease, "platformOverviewProvider", [](Ref ref) -> QCoro::Task<PlatformOverview> {
        // Holding the shared pointer in the frame keeps the API object alive across the await.
        const auto api = ref.read(platformApiProvider);
        co_return co_await api->overview();
    });

} // namespace kivo
