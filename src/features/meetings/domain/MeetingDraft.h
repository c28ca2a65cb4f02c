#pragma once

#include "core/json/JsonFwd.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace kivo {

// What the meeting form produces and what creating and editing send.
struct MeetingDraft
{
    QString title;
    QString description;
    QDateTime startsAt;
    std::optional<QDateTime> endsAt;
    bool isVirtual = false;
    QString location;
    qint64 reminderMinutes = 15;
    std::vector<QString> participantIds;

    // Exactly "title", "description", "starts_at", "ends_at" (or null), "modality", "location",
    // "reminder_minutes" and "participant_ids", in this order; moments in UTC.
    Json toJson() const;
    bool operator==(const MeetingDraft &) const = default;
};

} // namespace kivo
