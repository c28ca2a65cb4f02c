/*
 * Operations first await authorize() and then send with the client and token it returned. The two
 * reads pass their answer through answerOrNull to the domain parsers, while the four changes
 * ignore what the service sends back.
 */
#include "features/meetings/data/MeetingsApi.h"

#include "core/async/Scheduler.h"
#include "core/network/ApiClient.h"
#include "core/network/PathSegment.h"

namespace kivo {

namespace {

QString meetingPath(const QString &id)
{
    return QStringLiteral("/meetings/") + pathSegment(id);
}

} // namespace

// Converts to local time first, so a moment held in UTC still gives the local offset. At 5 h 45
// min east, 20700 s / 60 gives 345; at 3 h 30 min west, -12600 / 60 gives -210.
int utcOffsetMinutes(const QDateTime &moment)
{
    return moment.toLocalTime().offsetFromUtc() / 60; // truncated toward zero
}

QCoro::Task<std::vector<Meeting>> MeetingsApi::list(MeetingView view) const
{
    const Authorized a = co_await authorize();
    const auto result = co_await a.client->get(QStringLiteral("/meetings?view=") + wire(view), a.token);
    co_return Meeting::listFromJson(answerOrNull(result));
}

QCoro::Task<MeetingSummary> MeetingsApi::summary() const
{
    const Authorized a = co_await authorize();
    // Read after the token has been awaited, so a wait across a change of offset does not leave an
    // old value.
    const int offset = utcOffsetMinutes(Scheduler::current().now());
    const auto result = co_await a.client->get(
        QStringLiteral("/meetings/summary?tz_offset_minutes=") + QString::number(offset), a.token);
    co_return MeetingSummary::fromJson(answerOrNull(result));
}

QCoro::Task<> MeetingsApi::create(MeetingDraft draft) const
{
    const Authorized a = co_await authorize();
    PostOptions options;
    options.body = draft.toJson();
    options.token = a.token;
    co_await a.client->post(QStringLiteral("/meetings"), std::move(options));
}

QCoro::Task<> MeetingsApi::update(QString meetingId, MeetingDraft draft) const
{
    const Authorized a = co_await authorize();
    co_await a.client->patch(meetingPath(meetingId), draft.toJson(), a.token);
}

QCoro::Task<> MeetingsApi::cancel(QString meetingId) const
{
    const Authorized a = co_await authorize();
    PostOptions options;
    options.token = a.token;
    co_await a.client->post(meetingPath(meetingId) + QStringLiteral("/cancel"), std::move(options));
}

QCoro::Task<> MeetingsApi::respond(QString meetingId, bool accept) const
{
    const Authorized a = co_await authorize();
    Json body = Json::object();
    // These are the same two words that the detail dialog's responseText() recognises in an
    // answer.
    body["response"] = accept ? "accepted" : "declined";
    PostOptions options;
    options.body = body;
    options.token = a.token;
    co_await a.client->post(meetingPath(meetingId) + QStringLiteral("/respond"), std::move(options));
}

} // namespace kivo
