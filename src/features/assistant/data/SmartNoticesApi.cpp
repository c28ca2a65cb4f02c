/*
 * Talks to the service about plan and usage notices, and offers the notice list and the account's
 * plan as query providers. Each operation gets its client and token from authorize() and then
 * issues one request. The two reads are started through run, which ties the life of the API object
 * to the request. dismiss and setCommercialTips leave the providers as they are, so a caller that
 * wants fresh data has to invalidate them.
 */
#include "features/assistant/data/SmartNoticesApi.h"

#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "features/session/data/TokenStoreProvider.h"

#include <QUrl>

namespace kivo {

QString noticeKeySegment(const QString &key)
{
    // "." and ".." would be resolved away as dot segments and dismiss something else.
    if (key.isEmpty() || key == QLatin1String(".") || key == QLatin1String(".."))
        throw ApiFailure::invalidData();
    // The second argument adds to the characters Qt already leaves alone (letters, digits and - .
    // _ ~). A slash is escaped, so "plan/80 %" becomes "plan%2F80%20%25" and cannot split into two
    // segments.
    return QString::fromLatin1(QUrl::toPercentEncoding(key, "!*'()"));
}

// Each operation uses only what authorize() handed back once it has resumed, never `this`.

QCoro::Task<SmartNoticeList> SmartNoticesApi::list() const
{
    const auto [client, token] = co_await authorize();
    const auto answer = co_await client->get(QStringLiteral("/assistant/notices"), token);
    co_return SmartNoticeList::fromJson(answerOrNull(answer));
}

QCoro::Task<> SmartNoticesApi::dismiss(QString key) const
{
    // Built ahead of authorize(), so that a refused key throws before the token is even read.
    const QString path
        = QStringLiteral("/assistant/notices/") + noticeKeySegment(key) + QStringLiteral("/dismiss");
    const auto [client, token] = co_await authorize();
    PostOptions options;
    options.token = token;
    co_await client->post(path, std::move(options));
}

QCoro::Task<> SmartNoticesApi::setCommercialTips(bool on) const
{
    Json body = Json::object();
    body["commercial_tips"] = on;
    const auto [client, token] = co_await authorize();
    co_await client->put(QStringLiteral("/assistant/notices/preferences"), std::move(body), token);
}

QCoro::Task<MyPlan> SmartNoticesApi::myPlan() const
{
    const auto [client, token] = co_await authorize();
    const auto answer = co_await client->get(QStringLiteral("/assistant/plan"), token);
    co_return MyPlan::fromJson(answerOrNull(answer));
}

namespace {

// The shape list and myPlan have in common, a const member without arguments, so that one run
// serves both.
template<typename T>
using Operation = QCoro::Task<T> (SmartNoticesApi::*)() const;

// The frame holds the API object, whatever becomes of the provider's element meanwhile.
template<typename T>
QCoro::Task<T> run(std::shared_ptr<SmartNoticesApi> api, Operation<T> operation)
{
    co_return co_await ((*api).*operation)();
}

} // namespace

const Provider<std::shared_ptr<SmartNoticesApi>> smartNoticesApiProvider(
    Keep::Kept, "smartNoticesApiProvider", [](Ref &ref) {
        return std::make_shared<SmartNoticesApi>(ref.watch(apiClientProvider), ref.watch(tokenStoreProvider));
    });

const QueryProvider<SmartNoticeList> smartNoticesProvider(Keep::AutoRelease, "smartNoticesProvider",
    [](Ref ref) { return run(ref.read(smartNoticesApiProvider), &SmartNoticesApi::list); });

const QueryProvider<MyPlan> myPlanProvider(Keep::AutoRelease, "myPlanProvider",
    [](Ref ref) { return run(ref.read(smartNoticesApiProvider), &SmartNoticesApi::myPlan); });

} // namespace kivo
