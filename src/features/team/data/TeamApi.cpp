/*
 * Sends the team requests over HTTP and turns their answers into domain values. The request
 * coroutines first await authorize() for a client and a token, so a failure there stops them
 * before a request goes out. Those with a result pass the answer through answerOrNull() to a
 * fromJson(), and the others just finish. A member coroutine holds only the this pointer, so the
 * TeamApi must outlive the tasks it returns.
 */
#include "features/team/data/TeamApi.h"

#include "core/network/ApiClient.h"
#include "core/network/PathSegment.h"

namespace kivo {

namespace {

// Only the id goes through pathSegment(). What callers append, such as "/reset-password", is
// joined as it stands.
QString memberPath(const QString &id)
{
    return QStringLiteral("/team/members/") + pathSegment(id);
}

// Absent text becomes an explicit null, so create() sends the "email" key even when there is no
// address.
Json optionalText(const std::optional<QString> &text)
{
    return text ? toJson(*text) : Json(nullptr);
}

// Waits for a request and keeps its answer, or its failure with the order in which it came.
struct Outcome
{
    ApiClient::Result result;
    std::exception_ptr failure;
    // 0 without a failure; otherwise 1 for the first request of the pair to fail and 2 for the
    // second.
    int failedAs = 0;
};

// Catching the failure here lets load() wait for both requests before it reports one. Each
// coroutine frame shares ownership of the counter, which is raised at the moment of failure and so
// records that order, not the order of awaiting.
QCoro::Task<Outcome> settle(QCoro::Task<ApiClient::Result> request, std::shared_ptr<int> failures)
{
    Outcome o;
    try {
        o.result = co_await std::move(request);
    } catch (...) {
        o.failure = std::current_exception();
        o.failedAs = ++*failures;
    }
    co_return o;
}

} // namespace

QCoro::Task<TeamData> TeamApi::load() const
{
    const Authorized a = co_await authorize();
    // Both start before either is awaited, so they run at the same time.
    auto failures = std::make_shared<int>(0);
    auto members = settle(a.client->get(QStringLiteral("/team/members"), a.token), failures);
    auto settings = settle(a.client->get(QStringLiteral("/team/settings"), a.token), failures);
    const Outcome m = co_await std::move(members);
    const Outcome s = co_await std::move(settings);
    // If settings fails first and members later, failedAs is 1 for s and 2 for m; 2 < 1 is false,
    // so the settings failure is thrown below. If only members failed, the missing s.failure
    // decides.
    if (m.failure && (!s.failure || m.failedAs < s.failedAs))
        std::rethrow_exception(m.failure);
    if (s.failure)
        std::rethrow_exception(s.failure);
    co_return TeamData::fromJson(answerOrNull(m.result), answerOrNull(s.result));
}

QCoro::Task<CompanyProfile> TeamApi::company() const
{
    const Authorized a = co_await authorize();
    const auto result = co_await a.client->get(QStringLiteral("/team/company"), a.token);
    co_return CompanyProfile::fromJson(answerOrNull(result));
}

QCoro::Task<> TeamApi::renameCompany(QString name) const
{
    const Authorized a = co_await authorize();
    Json body = Json::object();
    body["name"] = toJson(name);
    co_await a.client->patch(QStringLiteral("/team/company"), body, a.token);
}

// Takes both texts by value, because the coroutine still needs them after authorize() has
// suspended it. The verb goes into the path unchanged.
QCoro::Task<> TeamApi::action(QString memberId, QString verb) const
{
    const Authorized a = co_await authorize();
    PostOptions options;
    options.token = a.token;
    co_await a.client->post(memberPath(memberId) + QLatin1Char('/') + verb, std::move(options));
}

QCoro::Task<> TeamApi::enable(QString memberId) const
{
    return action(std::move(memberId), QStringLiteral("enable"));
}

QCoro::Task<> TeamApi::disable(QString memberId) const
{
    return action(std::move(memberId), QStringLiteral("disable"));
}

QCoro::Task<> TeamApi::unlock(QString memberId) const
{
    return action(std::move(memberId), QStringLiteral("unlock"));
}

QCoro::Task<TemporaryAccess> TeamApi::resetPassword(QString memberId) const
{
    const Authorized a = co_await authorize();
    PostOptions options;
    options.token = a.token;
    const auto result = co_await a.client->post(
        memberPath(memberId) + QStringLiteral("/reset-password"), std::move(options));
    co_return TemporaryAccess::fromJson(answerOrNull(result));
}

QCoro::Task<> TeamApi::update(QString memberId, Json body) const
{
    const Authorized a = co_await authorize();
    co_await a.client->patch(memberPath(memberId), std::move(body), a.token);
}

QCoro::Task<> TeamApi::setManagersCanManage(bool value) const
{
    const Authorized a = co_await authorize();
    Json body = Json::object();
    body["managers_can_manage_employees"] = value;
    co_await a.client->patch(QStringLiteral("/team/settings"), body, a.token);
}

QCoro::Task<TemporaryAccess> TeamApi::create(MemberDraft draft) const
{
    const Authorized a = co_await authorize();
    Json body = Json::object();
    body["username"] = toJson(draft.username);
    body["email"] = optionalText(draft.email);
    body["display_name"] = toJson(draft.displayName);
    body["role"] = toJson(draft.role);
    PostOptions options;
    options.body = body;
    options.token = a.token;
    const auto result = co_await a.client->post(QStringLiteral("/team/members"), std::move(options));
    co_return TemporaryAccess::fromJson(answerOrNull(result));
}

QCoro::Task<TeamReport> TeamApi::report() const
{
    const Authorized a = co_await authorize();
    const auto result = co_await a.client->get(QStringLiteral("/reports/team"), a.token);
    co_return TeamReport::fromJson(answerOrNull(result));
}

} // namespace kivo
