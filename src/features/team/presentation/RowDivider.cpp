/*
 * Draws a one-pixel horizontal line centred on a pixel row, filling the pixels it covers whole and
 * running the antialiased line just for its two ends, or drawing it in one go where that split
 * could show.
 */
#include "features/team/presentation/RowDivider.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace kivo {

void paintDividerLine(QPainter &p, int x0, int x1, int row, const QColor &color)
{
    const QTransform &t = p.transform();
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const bool whole = t.type() <= QTransform::TxTranslate && t.dx() == std::round(t.dx())
        && t.dy() == std::round(t.dy()) && dpr == std::round(dpr);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1));
    const QLineF line(QPointF(x0, row + 0.5), QPointF(x1, row + 0.5));
    if (!whole || color.alpha() != 255 || x1 <= x0) {
        p.drawLine(line);
        p.restore();
        return;
    }
    // From x0 = 80 to x1 = 300 this fills pixels 80 to 299; the caps lie in 79 and 300.
    p.fillRect(QRect(x0, row, x1 - x0, 1), color);
    // The caps reach half a pixel past either end.
    for (const QRect end : { QRect(x0 - 1, row, 1, 1), QRect(x1, row, 1, 1) }) {
        p.save();
        p.setClipRect(end, Qt::IntersectClip);
        p.drawLine(line);
        p.restore();
    }
    p.restore();
}

} // namespace kivo
