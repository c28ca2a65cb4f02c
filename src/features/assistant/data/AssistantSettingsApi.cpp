/*
 * Reads and writes the assistant's settings over HTTP and offers the status as a provider. Each
 * operation awaits authorize() for the client and token before it sends its request. The status
 * provider goes through loadStatus, so that the request holds the API object it runs on.
 */
#include "features/assistant/data/AssistantSettingsApi.h"

#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "features/session/data/TokenStoreProvider.h"

namespace kivo {

// Each operation uses only what authorize() handed back once it has resumed, never `this`.

QCoro::Task<AssistantStatus> AssistantSettingsApi::status() const
{
    const auto [client, token] = co_await authorize();
    const auto answer = co_await client->get(QStringLiteral("/assistant/status"), token);
    co_return AssistantStatus::fromJson(answerOrNull(answer));
}

QCoro::Task<> AssistantSettingsApi::save(
    bool assistantEnabled, bool remindersEnabled, AssistantLimitChange limit) const
{
    Json body = Json::object();
    body["assistant_enabled"] = assistantEnabled;
    body["reminders_enabled"] = remindersEnabled;
    // An unchanged limit is left out of the body altogether, because null already means no
    // per-person limit: { true, 5000 } sends 5000, { true, none } sends null and {} sends no key.
    if (limit.changeLimit)
        body["per_user_token_limit"] = limit.perUserLimit ? Json(*limit.perUserLimit) : Json(nullptr);
    const auto [client, token] = co_await authorize();
    co_await client->put(QStringLiteral("/assistant/settings"), std::move(body), token);
}

namespace {

// The pointer is taken by value, so the coroutine frame owns a share of the API object until the
// answer is in.
QCoro::Task<AssistantStatus> loadStatus(std::shared_ptr<AssistantSettingsApi> api)
{
    co_return co_await api->status();
}

} // namespace

const Provider<std::shared_ptr<AssistantSettingsApi>> assistantSettingsApiProvider(
    Keep::Kept, "assistantSettingsApiProvider", [](Ref &ref) {
        return std::make_shared<AssistantSettingsApi>(
            ref.watch(apiClientProvider), ref.watch(tokenStoreProvider));
    });

const QueryProvider<AssistantStatus> assistantStatusProvider(Keep::AutoRelease, "assistantStatusProvider",
    [](Ref ref) { return loadStatus(ref.read(assistantSettingsApiProvider)); });

} // namespace kivo
