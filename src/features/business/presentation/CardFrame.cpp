#include "features/business/presentation/CardFrame.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace kivo::ledger {

namespace {

void strokeRounded(QPainter &p, const QRect &rect, const QColor &fill, const QColor &border, int radius)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

// Whole logical pixels are whole device pixels, and the painter neither scales nor stands between them.
bool onWholeDevicePixels(const QPainter &p)
{
    const QTransform &t = p.transform();
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    return t.type() <= QTransform::TxTranslate && t.dx() == std::round(t.dx()) && t.dy() == std::round(t.dy())
        && dpr == std::round(dpr);
}

} // namespace

void paintCardFrame(QPainter &p, const QRect &rect, const QColor &fill, const QColor &border, int radius)
{
    // A corner's square holds its arc and the pixel where the arc meets the straight edge.
    const int m = radius + 1;
    // The box whose corner stands in for the card's: its own far edges lie outside the square.
    const int side = 2 * m + 2;
    p.save();
    if (fill.alpha() != 255 || border.alpha() != 255 || radius <= 0 || rect.width() < side
        || rect.height() < side || !onWholeDevicePixels(p)) {
        strokeRounded(p, rect, fill, border, radius);
        p.restore();
        return;
    }
    const int x = rect.left(), y = rect.top(), w = rect.width(), h = rect.height();
    // The same corner points as the card's own path: its corners' curves come out the same.
    const QPoint corners[] = { { x, y }, { x + w - m, y }, { x, y + h - m }, { x + w - m, y + h - m } };
    const QPoint boxes[] = { { x, y }, { x + w - side, y }, { x, y + h - side }, { x + w - side, y + h - side } };
    for (int i = 0; i < 4; ++i) {
        p.save();
        p.setClipRect(QRect(corners[i], QSize(m, m)), Qt::IntersectClip);
        strokeRounded(p, QRect(boxes[i], QSize(side, side)), fill, border, radius);
        p.restore();
    }
    // Between the corners a 1-pixel pen centred on the edge covers its pixels whole, and the fill
    // covers every pixel inside it.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(x + m, y + 1, w - 2 * m, h - 2), fill);
    p.fillRect(QRect(x + 1, y + m, m - 1, h - 2 * m), fill);
    p.fillRect(QRect(x + w - m, y + m, m - 1, h - 2 * m), fill);
    p.fillRect(QRect(x + m, y, w - 2 * m, 1), border);
    p.fillRect(QRect(x + m, y + h - 1, w - 2 * m, 1), border);
    p.fillRect(QRect(x, y + m, 1, h - 2 * m), border);
    p.fillRect(QRect(x + w - 1, y + m, 1, h - 2 * m), border);
    p.restore();
}

} // namespace kivo::ledger
