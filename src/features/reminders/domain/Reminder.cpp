/*
 * Builds reminders from the service's JSON, one object or a whole array; only the repeat may be
 * absent, and it then becomes "none".
 */
#include "features/reminders/domain/Reminder.h"

#include "core/json/JsonReader.h"

namespace kivo {

Reminder Reminder::fromJson(const JsonReader &r)
{
    return Reminder { r.string("id"), r.string("text"), r.moment("remind_at"),
        r.optString("repeat").value_or(QStringLiteral("none")) };
}

std::vector<Reminder> Reminder::listFromJson(const Json &j)
{
    return JsonReader(j).asList([](const JsonReader &r) { return Reminder::fromJson(r); });
}

} // namespace kivo
