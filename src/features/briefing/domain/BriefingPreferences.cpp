/*
 * Converts the greeting preferences between JSON and the struct under the same four keys in both
 * directions, with no range or order check on the hours, so an unusual stored hour survives the
 * round trip.
 */
#include "features/briefing/domain/BriefingPreferences.h"

namespace kivo {

BriefingPreferences BriefingPreferences::fromJson(const JsonReader &r)
{
    BriefingPreferences p;
    p.preferredName = r.optString("preferred_name");
    p.morningStart = r.integer("morning_start");
    p.afternoonStart = r.integer("afternoon_start");
    p.nightStart = r.integer("night_start");
    return p;
}

Json BriefingPreferences::toJson() const
{
    Json j = Json::object();
    j["preferred_name"] = preferredName ? kivo::toJson(*preferredName) : Json(nullptr);
    j["morning_start"] = morningStart;
    j["afternoon_start"] = afternoonStart;
    j["night_start"] = nightStart;
    return j;
}

} // namespace kivo
