/*
 * Sends the pending list, read mark and snooze requests for notices. Each operation waits for
 * authorize() and then issues one request with the token it returned; only pending() looks at the
 * answer and parses it.
 */
#include "features/notifications/data/NotificationsApi.h"

#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/network/PathSegment.h"
#include "features/session/data/TokenStoreProvider.h"

namespace kivo {

namespace {

QString noticePath(const QString &id)
{
    return QStringLiteral("/notifications/") + pathSegment(id);
}

} // namespace

QCoro::Task<std::vector<ServerNotice>> NotificationsApi::pending() const
{
    const Authorized a = co_await authorize();
    const auto result = co_await a.client->get(QStringLiteral("/notifications"), a.token);
    co_return ServerNotice::listFromJson(answerOrNull(result));
}

// The id is taken by value so the coroutine frame owns it while it is suspended in authorize();
// the path is built only afterwards.
QCoro::Task<> NotificationsApi::markRead(QString noticeId) const
{
    const Authorized a = co_await authorize();
    PostOptions options;
    options.token = a.token;
    co_await a.client->post(noticePath(noticeId) + QStringLiteral("/read"), std::move(options));
}

QCoro::Task<> NotificationsApi::snooze(QString noticeId) const
{
    const Authorized a = co_await authorize();
    Json body = Json::object();
    // The delay travels in the JSON body, whereas markRead() puts everything in the path.
    body["minutes"] = 10;
    PostOptions options;
    options.body = body;
    options.token = a.token;
    co_await a.client->post(noticePath(noticeId) + QStringLiteral("/snooze"), std::move(options));
}

// Watches both the client and the token store, the two constructor arguments.
const Provider<std::shared_ptr<NotificationsApi>> notificationsApiProvider(
    Keep::Kept, "notificationsApiProvider", [](Ref &ref) {
        return std::make_shared<NotificationsApi>(
            ref.watch(apiClientProvider), ref.watch(tokenStoreProvider));
    });

} // namespace kivo
