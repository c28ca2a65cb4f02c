/*
 * Reads habits from JSON and words their frequency for display. An unknown frequency passes
 * reading unchanged and is labelled like a daily one.
 */
#include "features/personal/domain/Habit.h"

namespace kivo {

QString Habit::frequencyLabel() const
{
    return frequency == QLatin1String("weekly") ? QStringLiteral("Semanal") : QStringLiteral("Diario");
}

Habit Habit::fromJson(const JsonReader &r)
{
    return Habit { r.string("id"), r.string("name"), r.string("frequency"), r.boolean("active"),
        r.boolean("done_today") };
}

std::vector<Habit> Habit::listFromJson(const Json &j)
{
    return JsonReader(j).asList([](const JsonReader &r) { return Habit::fromJson(r); });
}

} // namespace kivo
