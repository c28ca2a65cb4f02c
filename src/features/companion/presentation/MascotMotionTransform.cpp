/*
 * Maps a motion and its progress to one transform, keeping no state, so the same input gives the
 * same pose.
 */
#include "features/companion/presentation/MascotMotionTransform.h"

#include "core/motion/Easing.h"

#include <cmath>
#include <numbers>

namespace kivo {

QTransform mascotMotionTransform(MascotMotion motion, double x, double size)
{
    QTransform t;
    if (x >= 1.0)
        return t;
    const double pi = std::numbers::pi;
    const double s = std::sin(2 * pi * x);
    const double d = 1.0 - x; // brings one-shot motions to rest
    switch (motion) {
    case MascotMotion::idle:
        break;
    case MascotMotion::sway:
        t.rotateRadians(0.05 * s * d);
        break;
    case MascotMotion::nudge:
        // Needs no damping by d, as half a sine wave already ends at zero.
        t.translate(0, -0.05 * size * std::sin(pi * x));
        break;
    case MascotMotion::hop:
        // The absolute sine makes three hops, each lower than the last: at size 100 and x 0.5 the
        // lift is 9 * 1 * 0.5 = 4.5. Negative y is up.
        t.translate(0, -0.09 * size * std::abs(std::sin(3 * pi * x)) * d);
        break;
    case MascotMotion::shake:
        t.translate(0.03 * size * std::sin(8 * pi * x) * d, 0);
        break;
    case MascotMotion::slideIn:
        t.translate(0.25 * size * easing::easeOutCubic(d), 0);
        break;
    case MascotMotion::pulse:
        t.scale(1 + 0.015 * s, 1 + 0.015 * s);
        break;
    case MascotMotion::breathe:
        t.scale(1 + 0.012 * s, 1 - 0.012 * s);
        break;
    }
    return t;
}

} // namespace kivo
