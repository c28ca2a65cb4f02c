#include "features/team/presentation/RowLines.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace kivo {

namespace {

bool onWholeDevicePixels(const QPainter &p)
{
    const QTransform &t = p.transform();
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    return t.type() <= QTransform::TxTranslate && t.dx() == std::round(t.dx()) && t.dy() == std::round(t.dy())
        && dpr == std::round(dpr);
}

void strokeOutline(QPainter &p, const QRect &rect, int radius)
{
    p.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

} // namespace

void paintDividerLine(QPainter &p, int x0, int x1, int row, const QColor &color)
{
    const bool whole = onWholeDevicePixels(p);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1));
    const QLineF line(QPointF(x0, row + 0.5), QPointF(x1, row + 0.5));
    if (!whole || color.alpha() != 255 || x1 <= x0) {
        p.drawLine(line);
        p.restore();
        return;
    }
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

void paintTagOutline(QPainter &p, const QRect &rect, const QColor &color, int radius)
{
    // A corner's square holds its arc and the pixel where the arc meets the straight edge; the box
    // whose corner stands in for the tag's has its own far edges outside the square.
    const int m = radius + 1;
    const int side = 2 * m + 2;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1));
    p.setBrush(Qt::NoBrush);
    if (radius <= 0 || rect.width() < side || rect.height() < side || !onWholeDevicePixels(p)) {
        strokeOutline(p, rect, radius);
        p.restore();
        return;
    }
    const int x = rect.left(), y = rect.top(), w = rect.width(), h = rect.height();
    const QPoint corners[] = { { x, y }, { x + w - m, y }, { x, y + h - m }, { x + w - m, y + h - m } };
    const QPoint boxes[] = { { x, y }, { x + w - side, y }, { x, y + h - side }, { x + w - side, y + h - side } };
    for (int i = 0; i < 4; ++i) {
        p.save();
        p.setClipRect(QRect(corners[i], QSize(m, m)), Qt::IntersectClip);
        strokeOutline(p, QRect(boxes[i], QSize(side, side)), radius);
        p.restore();
    }
    // Between the corners the pen, centred on the edge, covers its pixels whole.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(x + m, y, w - 2 * m, 1), color);
    p.fillRect(QRect(x + m, y + h - 1, w - 2 * m, 1), color);
    p.fillRect(QRect(x, y + m, 1, h - 2 * m), color);
    p.fillRect(QRect(x + w - 1, y + m, 1, h - 2 * m), color);
    p.restore();
}

} // namespace kivo
