/*
 * Builds a one-shadow list whose alpha grows with strength until it clamps near 4.55.
 */
#include "core/theme/AppGlow.h"

#include <algorithm>

namespace kivo {

QList<BoxShadow> AppGlow::soft(double strength)
{
    QColor c = QColor::fromRgba(0xFFA855F7);
    c.setAlphaF(float(std::clamp(0.22 * strength, 0.0, 1.0)));
    return { BoxShadow { c, QPointF(0, 6), 24 } };
}

} // namespace kivo
