/*
 * Writes all eight keys whatever their values, so an edit states the whole meeting and not just
 * what changed.
 */
#include "features/meetings/domain/MeetingDraft.h"

#include "core/json/JsonReader.h"

namespace kivo {

Json MeetingDraft::toJson() const
{
    Json ids = Json::array();
    // The kivo:: prefix is needed: inside this member, a plain toJson would find the member
    // itself.
    for (const QString &id : participantIds)
        ids.push_back(kivo::toJson(id));
    Json j = Json::object();
    j["title"] = kivo::toJson(title);
    j["description"] = kivo::toJson(description);
    j["starts_at"] = kivo::toJson(momentToWire(startsAt));
    j["ends_at"] = endsAt ? kivo::toJson(momentToWire(*endsAt)) : Json(nullptr);
    j["modality"] = isVirtual ? "virtual" : "in_person";
    j["location"] = kivo::toJson(location);
    j["reminder_minutes"] = reminderMinutes;
    j["participant_ids"] = std::move(ids);
    return j;
}

} // namespace kivo
