/*
 * Talks to the briefing endpoints on behalf of the signed-in user. Each request first awaits
 * authorize() for a client and a token, then sends one call; the two reads turn the answer into a
 * domain value, while the save does not look at what comes back. The providers at the end hand out
 * one client object and the loaded briefing, the second calling load() on the first.
 */
#include "features/briefing/data/BriefingApi.h"

#include "core/async/Scheduler.h"
#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "features/session/data/TokenStoreProvider.h"

namespace kivo {

namespace {

QString briefingPath()
{
    // Whole minutes east of UTC; integer division truncates toward zero.
    const int offset = Scheduler::current().now().offsetFromUtc() / 60;
    // An offset of 7200 seconds (UTC+02:00) is sent as 120, and -12600 seconds (UTC-03:30) as
    // -210.
    return QStringLiteral("/briefing?tz_offset_minutes=") + QString::number(offset);
}

} // namespace

QCoro::Task<Briefing> BriefingApi::load() const
{
    const Authorized a = co_await authorize();
    const auto answer = co_await a.client->get(briefingPath(), a.token);
    co_return Briefing::fromJson(answerOrNull(answer));
}

QCoro::Task<BriefingPreferences> BriefingApi::preferences() const
{
    const Authorized a = co_await authorize();
    const auto answer = co_await a.client->get(QStringLiteral("/briefing/preferences"), a.token);
    co_return BriefingPreferences::fromJson(answerOrNull(answer));
}

// The preferences come by value, so the coroutine frame owns them while it is suspended.
QCoro::Task<> BriefingApi::savePreferences(BriefingPreferences preferences) const
{
    Json body = preferences.toJson();
    const Authorized a = co_await authorize();
    co_await a.client->put(QStringLiteral("/briefing/preferences"), std::move(body), a.token);
}

const Provider<std::shared_ptr<BriefingApi>> briefingApiProvider(
    Keep::Kept, "briefingApiProvider", [](Ref &ref) {
        return std::make_shared<BriefingApi>(ref.watch(apiClientProvider), ref.watch(tokenStoreProvider));
    });

const QueryProvider<Briefing> briefingProvider(
    Keep::AutoRelease, "briefingProvider", [](Ref ref) -> QCoro::Task<Briefing> {
        const auto api = ref.read(briefingApiProvider);
        co_return co_await api->load();
    });

} // namespace kivo
