/*
 * Asks the current motion settings on each call, so a duration already handed out keeps its
 * length.
 */
#include "core/motion/AppMotion.h"

#include "core/motion/MotionSettings.h"

namespace kivo {

std::chrono::milliseconds AppMotion::of(std::chrono::milliseconds duration)
{
    return reduced() ? std::chrono::milliseconds(0) : duration;
}

bool AppMotion::reduced()
{
    return MotionSettings::current().reducedMotion();
}

} // namespace kivo
