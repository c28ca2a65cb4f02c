#pragma once

#include "core/json/JsonReader.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace kivo {

// The organizer or one participant of a meeting; the id is a member's id.
struct MeetingPerson
{
    QString id;
    QString displayName;
    std::optional<QString> response; // "accepted", "declined", anything else: not answered yet

    static MeetingPerson fromJson(const JsonReader &r);
    bool operator==(const MeetingPerson &) const = default;
};

// One meeting as the service sends it; moments are held in local time.
struct Meeting
{
    QString id;
    QString title;
    QString description;
    QDateTime startsAt;
    std::optional<QDateTime> endsAt;
    bool isVirtual = false; // "modality" is exactly "virtual"
    QString location; // the place, or the link of a virtual meeting
    bool cancelled = false; // "status" is exactly "cancelled"
    qint64 reminderMinutes = 0;
    MeetingPerson organizer;
    std::vector<MeetingPerson> participants;
    std::optional<QString> myResponse;
    bool canEdit = false;

    static Meeting fromJson(const JsonReader &r);
    static Meeting fromJson(const Json &j) { return fromJson(JsonReader(j)); }
    static std::vector<Meeting> listFromJson(const Json &j);

    // Not cancelled and starting within 0 to 60 whole minutes from now (truncated toward zero).
    bool isSoon(const QDateTime &now) const;
    // Virtual, not cancelled, and the location starts with "https://" or "http://" in any case.
    bool canJoin() const;

    bool operator==(const Meeting &) const = default;
};

} // namespace kivo
