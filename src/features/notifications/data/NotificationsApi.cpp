#include "features/notifications/data/NotificationsApi.h"

#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/network/PathSegment.h"
#include "features/auth/data/TokenStore.h"
#include "features/auth/data/TokenStoreProvider.h"

namespace kivo {

namespace {

QString noticePath(const QString &id)
{
    return QStringLiteral("/notifications/") + pathSegment(id);
}

} // namespace

NotificationsApi::NotificationsApi(
    std::shared_ptr<const ApiClient> client, std::shared_ptr<TokenStore> tokens)
    : m_client(std::move(client)), m_tokens(std::move(tokens))
{ }

QCoro::Task<QString> NotificationsApi::token() const
{
    return requireToken(m_tokens);
}

QCoro::Task<std::vector<ServerNotice>> NotificationsApi::pending() const
{
    const QString t = co_await token();
    const auto result = co_await m_client->get(QStringLiteral("/notifications"), t);
    co_return ServerNotice::listFromJson(answerOrNull(result));
}

QCoro::Task<> NotificationsApi::markRead(QString noticeId) const
{
    const QString t = co_await token();
    PostOptions options;
    options.token = t;
    co_await m_client->post(noticePath(noticeId) + QStringLiteral("/read"), std::move(options));
}

QCoro::Task<> NotificationsApi::snooze(QString noticeId) const
{
    const QString t = co_await token();
    Json body = Json::object();
    body["minutes"] = 10;
    PostOptions options;
    options.body = body;
    options.token = t;
    co_await m_client->post(noticePath(noticeId) + QStringLiteral("/snooze"), std::move(options));
}

const Provider<std::shared_ptr<NotificationsApi>> notificationsApiProvider(
    Keep::Kept, "notificationsApiProvider", [](Ref &ref) {
        return std::make_shared<NotificationsApi>(
            ref.watch(apiClientProvider), ref.watch(tokenStoreProvider));
    });

} // namespace kivo
