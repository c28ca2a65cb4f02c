/*
 * Draws the mark as vector shapes placed by fractions of a square, so one static routine serves
 * any size and any painter. The widget only calls it with its own fixed square.
 */
#include "core/widgets/KivoLogoMark.h"

#include <QPainter>
#include <QPainterPath>

namespace kivo {

KivoLogoMark::KivoLogoMark(int size, QWidget *parent) : QWidget(parent), m_size(size)
{
    setFixedSize(size, size);
    setAccessibleName(QStringLiteral("KIVO BOT"));
}

void KivoLogoMark::paint(QPainter &p, const QRectF &square)
{
    const qreal w = square.width();
    const qreal h = square.height();
    // Maps fractions to the square: in one of 200 at the origin, (0.5, 0.95) lands on (100, 190).
    auto at = [&](qreal x, qreal y) { return QPointF(square.left() + x * w, square.top() + y * h); };

    // Runs from the bottom tip up the left side to the notch at (0.5, 0.17), then down the right.
    // The right half mirrors the left (x becomes 1 - x), so change both together.
    QPainterPath heart(at(0.5, 0.95));
    heart.cubicTo(at(0.15, 0.72), at(0.02, 0.52), at(0.02, 0.32));
    heart.cubicTo(at(0.02, 0.14), at(0.16, 0.04), at(0.29, 0.04));
    heart.cubicTo(at(0.38, 0.04), at(0.46, 0.09), at(0.5, 0.17));
    heart.cubicTo(at(0.54, 0.09), at(0.62, 0.04), at(0.71, 0.04));
    heart.cubicTo(at(0.84, 0.04), at(0.98, 0.14), at(0.98, 0.32));
    heart.cubicTo(at(0.98, 0.52), at(0.85, 0.72), at(0.5, 0.95));
    heart.closeSubpath();

    // Gives the caller's painter back with its pen and hints unchanged.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(square.topLeft(), square.bottomRight());
    fill.setColorAt(0.0, QColor::fromRgba(0xFFB66DFF));
    fill.setColorAt(0.5, QColor::fromRgba(0xFF7E22CE));
    fill.setColorAt(1.0, QColor::fromRgba(0xFF5B16A8));
    p.fillPath(heart, fill);

    p.setPen(QPen(Qt::white, 0.115 * w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(at(0.31, 0.29), at(0.5, 0.5));
    p.drawLine(at(0.69, 0.29), at(0.5, 0.5));
    p.drawLine(at(0.5, 0.5), at(0.5, 0.73));
    p.restore();
}

void KivoLogoMark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, QRectF(0, 0, m_size, m_size));
}

} // namespace kivo
