#include "features/team/presentation/RowLines.h"

#include "core/widgets/RoundedFill.h"
#include "core/widgets/TextPaint.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace kivo {

namespace {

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
    // Each side's strip, its two corners and the straight edge between them, from a box as tall as
    // the tag and no wider than its corners.
    for (const int left : { x, x + w - m }) {
        p.save();
        p.setClipRect(QRect(left, y, m, h), Qt::IntersectClip);
        strokeOutline(p, QRect(left == x ? x : x + w - side, y, side, h), radius);
        p.restore();
    }
    // Between them the pen, centred on the edge, covers its pixels whole.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(x + m, y, w - 2 * m, 1), color);
    p.fillRect(QRect(x + m, y + h - 1, w - 2 * m, 1), color);
    p.restore();
}

CentredLine::CentredLine(const QString &text, const QFont &font, Qt::LayoutDirection direction)
    : m_font(font), m_direction(direction), m_layout(std::make_unique<QTextLayout>(text, font))
{
    layOutAsDrawnLine(*m_layout, direction);
}

CentredLine::~CentredLine() = default;
CentredLine::CentredLine(CentredLine &&) noexcept = default;
CentredLine &CentredLine::operator=(CentredLine &&) noexcept = default;

bool CentredLine::serves(const QPainter &painter) const
{
    return painter.layoutDirection() == m_direction && painter.font() == m_font;
}

void CentredLine::draw(QPainter &p, const QRect &rect) const
{
    if (m_layout->lineCount() != 1)
        return;
    const QTextLine line = m_layout->lineAt(0);
    const qreal height = line.ascent() + line.descent();
    const qreal top = rect.y() + (rect.height() - height) / 2;
    const QRectF bounds(rect.x() + (rect.width() - line.naturalTextWidth()) / 2, top, line.naturalTextWidth(), height);
    const bool cut = !QRectF(rect).contains(bounds);
    if (cut) {
        p.save();
        p.setClipRect(rect, Qt::IntersectClip);
    }
    line.draw(&p, QPointF(rect.x() + (rect.width() - line.horizontalAdvance()) / 2, top));
    if (cut)
        p.restore();
}

} // namespace kivo
