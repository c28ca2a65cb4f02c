/*
 * Sorts a moment into one of three parts of the day and picks a face or a greeting from that part.
 * Both choices go through partOf(), so the face and the words cannot disagree about the same
 * moment.
 */
#include "features/companion/domain/TimeOfDay.h"

namespace kivo {

namespace {

enum class Part { morning, afternoon, night };

Part partOf(const QDateTime &moment)
{
    // An invalid moment has the hour -1, which matches neither range below and so counts as night.
    const int hour = moment.toLocalTime().time().hour();
    if (hour >= 5 && hour <= 11)
        return Part::morning;
    if (hour >= 12 && hour <= 18)
        return Part::afternoon;
    // Night wraps round midnight: 19 to 23 and 0 to 4.
    return Part::night;
}

} // namespace

MascotExpression timeOfDayExpression(const QDateTime &moment)
{
    switch (partOf(moment)) {
    case Part::morning:
        return MascotExpression::coffee;
    case Part::afternoon:
        return MascotExpression::working;
    case Part::night:
        break;
    }
    return MascotExpression::night;
}

QString timeOfDayGreeting(const QDateTime &moment)
{
    switch (partOf(moment)) {
    case Part::morning:
        return QStringLiteral("Buenos días");
    case Part::afternoon:
        return QStringLiteral("Buenas tardes");
    case Part::night:
        break;
    }
    return QStringLiteral("Buenas noches");
}

QString greetingFor(const QString &name, const QDateTime &moment)
{
    // The name is inserted as it is; an empty one still leaves the comma and space.
    return QStringLiteral("¡") + timeOfDayGreeting(moment) + QStringLiteral(", ") + name
        + QStringLiteral("!");
}

} // namespace kivo
