#include "features/meetings/data/MeetingsApi.h"

#include "core/async/Scheduler.h"
#include "core/network/ApiClient.h"
#include "core/network/PathSegment.h"
#include "features/auth/data/TokenStore.h"

namespace kivo {

namespace {

QString meetingPath(const QString &id)
{
    return QStringLiteral("/meetings/") + pathSegment(id);
}

} // namespace

int utcOffsetMinutes(const QDateTime &moment)
{
    return moment.toLocalTime().offsetFromUtc() / 60; // truncated toward zero
}

MeetingsApi::MeetingsApi(std::shared_ptr<const ApiClient> client, std::shared_ptr<TokenStore> tokens)
    : m_client(std::move(client)), m_tokens(std::move(tokens))
{ }

QCoro::Task<QString> MeetingsApi::token() const
{
    return requireToken(m_tokens);
}

QCoro::Task<std::vector<Meeting>> MeetingsApi::list(MeetingView view) const
{
    const QString t = co_await token();
    const auto result = co_await m_client->get(QStringLiteral("/meetings?view=") + wire(view), t);
    co_return Meeting::listFromJson(answerOrNull(result));
}

QCoro::Task<MeetingSummary> MeetingsApi::summary() const
{
    const QString t = co_await token();
    const int offset = utcOffsetMinutes(Scheduler::current().now());
    const auto result = co_await m_client->get(
        QStringLiteral("/meetings/summary?tz_offset_minutes=") + QString::number(offset), t);
    co_return MeetingSummary::fromJson(answerOrNull(result));
}

QCoro::Task<> MeetingsApi::create(MeetingDraft draft) const
{
    const QString t = co_await token();
    PostOptions options;
    options.body = draft.toJson();
    options.token = t;
    co_await m_client->post(QStringLiteral("/meetings"), std::move(options));
}

QCoro::Task<> MeetingsApi::update(QString meetingId, MeetingDraft draft) const
{
    const QString t = co_await token();
    co_await m_client->patch(meetingPath(meetingId), draft.toJson(), t);
}

QCoro::Task<> MeetingsApi::cancel(QString meetingId) const
{
    const QString t = co_await token();
    PostOptions options;
    options.token = t;
    co_await m_client->post(meetingPath(meetingId) + QStringLiteral("/cancel"), std::move(options));
}

QCoro::Task<> MeetingsApi::respond(QString meetingId, bool accept) const
{
    const QString t = co_await token();
    Json body = Json::object();
    body["response"] = accept ? "accepted" : "declined";
    PostOptions options;
    options.body = body;
    options.token = t;
    co_await m_client->post(meetingPath(meetingId) + QStringLiteral("/respond"), std::move(options));
}

} // namespace kivo
