/*
 * Sends the reminder requests to the service and offers the list as a query provider. Each
 * operation first awaits authorize() and afterwards uses only the client and token it got back and
 * its own parameters, so the object may go while a request runs. The changes do not refresh
 * remindersProvider: a caller that wants the new list has to invalidate it.
 */
#include "features/reminders/data/RemindersApi.h"

#include "core/json/JsonReader.h"
#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/network/PathSegment.h"
#include "features/session/data/TokenStoreProvider.h"

namespace kivo {

QCoro::Task<std::vector<Reminder>> RemindersApi::list() const
{
    const Authorized a = co_await authorize();
    const auto result = co_await a.client->get(QStringLiteral("/reminders"), a.token);
    co_return Reminder::listFromJson(answerOrNull(result));
}

// The parameters are taken by value because the coroutine still needs them after authorize() has
// suspended, when the caller's own variables may be gone.
QCoro::Task<> RemindersApi::create(QString text, QDateTime remindAt, QString repeat) const
{
    const Authorized a = co_await authorize();
    Json body = Json::object();
    body["text"] = toJson(text);
    body["remind_at"] = toJson(momentToWire(remindAt));
    body["repeat"] = toJson(repeat);
    PostOptions options;
    options.body = body;
    options.token = a.token;
    co_await a.client->post(QStringLiteral("/reminders"), std::move(options));
}

QCoro::Task<> RemindersApi::complete(QString reminderId) const
{
    const Authorized a = co_await authorize();
    PostOptions options;
    options.token = a.token;
    co_await a.client->post(QStringLiteral("/reminders/") + pathSegment(reminderId) + QStringLiteral("/done"),
        std::move(options));
}

QCoro::Task<> RemindersApi::cancel(QString reminderId) const
{
    const Authorized a = co_await authorize();
    co_await a.client->del(QStringLiteral("/reminders/") + pathSegment(reminderId), a.token);
}

const Provider<std::shared_ptr<RemindersApi>> remindersApiProvider(
    Keep::Kept, "remindersApiProvider", [](Ref &ref) {
        return std::make_shared<RemindersApi>(ref.watch(apiClientProvider), ref.watch(tokenStoreProvider));
    });

const QueryProvider<std::vector<Reminder>> remindersProvider(
    Keep::AutoRelease, "remindersProvider", [](Ref ref) -> QCoro::Task<std::vector<Reminder>> {
        // The local shared_ptr keeps the API object alive until the list has arrived.
        const auto api = ref.read(remindersApiProvider);
        co_return co_await api->list();
    });

} // namespace kivo
