#pragma once

#include "features/companion/domain/MascotExpression.h"

#include <QDateTime>
#include <QString>

namespace kivo {

// The face and greeting for the local hour of a moment: 5 to 11 morning, 12 to 18 afternoon, the
// rest night. A moment in another zone is taken at its local time.
MascotExpression timeOfDayExpression(const QDateTime &moment);
QString timeOfDayGreeting(const QDateTime &moment);
// "¡Buenos días, Ana!"
QString greetingFor(const QString &name, const QDateTime &moment);

} // namespace kivo
