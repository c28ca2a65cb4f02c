/*
 * Reads both counters, then a third field just to have its presence and type checked.
 */
#include "features/meetings/domain/MeetingSummary.h"

#include "core/json/JsonReader.h"

namespace kivo {

MeetingSummary MeetingSummary::fromJson(const Json &j)
{
    const JsonReader r(j);
    MeetingSummary s { r.integer("upcoming"), r.integer("today") };
    (void)r.boolean("can_create");
    return s;
}

} // namespace kivo
