#pragma once

#include "features/meetings/domain/Meeting.h"
#include "features/meetings/domain/MeetingDraft.h"
#include "features/meetings/domain/MeetingSummary.h"
#include "features/meetings/domain/MeetingView.h"
#include "features/session/data/BearerApi.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace kivo {

// The client of "/meetings". Every operation reads the stored token first; without one it fails
// with "not_authenticated" and sends nothing. Answers are read strictly (ReadError on any fault).
class MeetingsApi final : public BearerApi
{
public:
    using BearerApi::BearerApi;

    QCoro::Task<std::vector<Meeting>> list(MeetingView view) const;
    // Counts "today" by the local zone's offset at the moment of the request.
    QCoro::Task<MeetingSummary> summary() const;
    QCoro::Task<> create(MeetingDraft draft) const;
    QCoro::Task<> update(QString meetingId, MeetingDraft draft) const;
    QCoro::Task<> cancel(QString meetingId) const;
    QCoro::Task<> respond(QString meetingId, bool accept) const;

private:
};

// The local zone's offset from UTC at the moment, in whole minutes east of UTC.
int utcOffsetMinutes(const QDateTime &moment);

} // namespace kivo
