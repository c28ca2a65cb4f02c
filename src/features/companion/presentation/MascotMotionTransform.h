#pragma once

#include "features/companion/domain/MascotMotion.h"

#include <QTransform>

namespace kivo {

// Where a MascotActor's motion puts the mascot at progress x (0 to 1) for a mascot `size` wide,
// as a transform about the mascot's bottom centre (the origin). At x = 1 every motion rests: the
// identity.
QTransform mascotMotionTransform(MascotMotion motion, double x, double size);

} // namespace kivo
