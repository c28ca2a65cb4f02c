/*
 * Reads calendar entries from JSON; "starts_at" is parsed as a moment, while the kind is kept as
 * unchecked text.
 */
#include "features/personal/domain/CalendarEvent.h"

namespace kivo {

CalendarEvent CalendarEvent::fromJson(const JsonReader &r)
{
    return CalendarEvent { r.string("id"), r.string("title"), r.string("kind"), r.moment("starts_at") };
}

std::vector<CalendarEvent> CalendarEvent::listFromJson(const Json &j)
{
    return JsonReader(j).asList([](const JsonReader &r) { return CalendarEvent::fromJson(r); });
}

} // namespace kivo
