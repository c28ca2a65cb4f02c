#include "features/reminders/data/RemindersApi.h"

#include "core/json/JsonReader.h"
#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/network/PathSegment.h"
#include "features/auth/data/TokenStore.h"
#include "features/auth/data/TokenStoreProvider.h"

namespace kivo {

RemindersApi::RemindersApi(std::shared_ptr<const ApiClient> client, std::shared_ptr<TokenStore> tokens)
    : m_client(std::move(client)), m_tokens(std::move(tokens))
{ }

QCoro::Task<QString> RemindersApi::token() const
{
    return requireToken(m_tokens);
}

QCoro::Task<std::vector<Reminder>> RemindersApi::list() const
{
    const QString t = co_await token();
    const auto result = co_await m_client->get(QStringLiteral("/reminders"), t);
    co_return Reminder::listFromJson(answerOrNull(result));
}

QCoro::Task<> RemindersApi::create(QString text, QDateTime remindAt, QString repeat) const
{
    const QString t = co_await token();
    Json body = Json::object();
    body["text"] = toJson(text);
    body["remind_at"] = toJson(momentToWire(remindAt));
    body["repeat"] = toJson(repeat);
    PostOptions options;
    options.body = body;
    options.token = t;
    co_await m_client->post(QStringLiteral("/reminders"), std::move(options));
}

QCoro::Task<> RemindersApi::complete(QString reminderId) const
{
    const QString t = co_await token();
    PostOptions options;
    options.token = t;
    co_await m_client->post(QStringLiteral("/reminders/") + pathSegment(reminderId) + QStringLiteral("/done"),
        std::move(options));
}

QCoro::Task<> RemindersApi::cancel(QString reminderId) const
{
    const QString t = co_await token();
    co_await m_client->del(QStringLiteral("/reminders/") + pathSegment(reminderId), t);
}

const Provider<std::shared_ptr<RemindersApi>> remindersApiProvider(
    Keep::Kept, "remindersApiProvider", [](Ref &ref) {
        return std::make_shared<RemindersApi>(ref.watch(apiClientProvider), ref.watch(tokenStoreProvider));
    });

const QueryProvider<std::vector<Reminder>> remindersProvider(
    Keep::AutoRelease, "remindersProvider", [](Ref ref) -> QCoro::Task<std::vector<Reminder>> {
        const auto api = ref.read(remindersApiProvider);
        co_return co_await api->list();
    });

} // namespace kivo
