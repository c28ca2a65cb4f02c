#pragma once

#include <QColor>
#include <QList>
#include <QPointF>

namespace kivo {

// One box shadow: a blurred copy of the shape, moved by offset.
struct BoxShadow
{
    QColor color;
    QPointF offset;
    qreal blurRadius = 0;

    bool operator==(const BoxShadow &) const = default;
};

// The one shadow style of highlighted elements.
class AppGlow
{
public:
    // Purple at 0.22 × strength opacity, 6 down, blur 24.
    static QList<BoxShadow> soft(double strength = 1.0);
};

} // namespace kivo
