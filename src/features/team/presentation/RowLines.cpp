#include "features/team/presentation/RowLines.h"

#include "core/widgets/MaterialIcons.h"
#include "core/widgets/RoundedFill.h"
#include "core/widgets/TextPaint.h"

#include <QPaintDevice>
#include <QPainter>

#include <QPixmap>

#include <cmath>
#include <map>
#include <tuple>

namespace kivo {

namespace {

void strokeOutline(QPainter &p, const QRect &rect, int radius)
{
    p.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

// A picture of a shape a list repeats: its kind, colour, size, place within the pixel and ratio.
struct ShapeKey
{
    int kind;
    QRgb color;
    qreal width, height, dx, dy, radius, dpr;
    bool operator<(const ShapeKey &o) const
    {
        return std::tie(kind, color, width, height, dx, dy, radius, dpr)
            < std::tie(o.kind, o.color, o.width, o.height, o.dx, o.dy, o.radius, o.dpr);
    }
};

// The largest side a shape is kept for: tags and avatars, not whole rows.
constexpr int keptSide = 256;

// Paints what draw paints within rect from a picture of it drawn once per key, over a clear
// picture that stands on the same place within the pixel: antialiased pixels blended over a clear
// picture and that picture blended over the row are the ones blended over the row at once.
// False where it would not be the same (a painter that scales or stands off whole pixels, a large
// shape): the caller draws it directly.
template<typename Draw>
bool paintKept(QPainter &p, int kind, const QRectF &rect, const QColor &color, qreal radius, Draw draw)
{
    const qreal left = std::floor(rect.left()), top = std::floor(rect.top());
    const QSize extent(int(std::ceil(rect.right() - left)), int(std::ceil(rect.bottom() - top)));
    if (rect.isEmpty() || extent.width() > keptSide || extent.height() > keptSide || !onWholeDevicePixels(p))
        return false;
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QRectF local(QPointF(rect.left() - left, rect.top() - top), rect.size());
    static std::map<ShapeKey, QPixmap> kept;
    const ShapeKey key { kind, color.rgba(), rect.width(), rect.height(), local.left(), local.top(), radius, dpr };
    auto it = kept.find(key);
    if (it == kept.end()) {
        if (kept.size() >= 256) // colours in passing would pile up
            kept.clear();
        QPixmap picture(extent * dpr);
        picture.setDevicePixelRatio(dpr);
        picture.fill(Qt::transparent);
        QPainter q(&picture);
        q.setRenderHint(QPainter::Antialiasing);
        draw(q, local);
        q.end();
        it = kept.emplace(key, std::move(picture)).first;
    }
    p.drawPixmap(QPointF(left, top), it->second);
    return true;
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
    // The caps reach half a pixel past either end: each end's pixel is kept as a picture of the
    // line's end, per length, colour and ratio (every row's divider is the same).
    const int length = x1 - x0;
    for (const bool left : { true, false }) {
        const QRect end = left ? QRect(x0 - 1, row, 1, 1) : QRect(x1, row, 1, 1);
        const QLineF local = left ? QLineF(1, 0.5, 1 + length, 0.5) : QLineF(-length, 0.5, 0, 0.5);
        const bool kept = paintKept(p, left ? 2 : 3, QRectF(end), color, length, [&](QPainter &q, const QRectF &) {
            q.setPen(QPen(color, 1));
            q.drawLine(local);
        });
        if (kept)
            continue;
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

void paintDisc(QPainter &p, const QRectF &rect, const QColor &color)
{
    const auto disc = [&](QPainter &q, const QRectF &at) {
        q.setPen(Qt::NoPen);
        q.setBrush(color);
        q.drawEllipse(at);
    };
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (!paintKept(p, 1, rect, color, 0, disc))
        disc(p, rect);
    p.restore();
}

void paintIcon(QPainter &p, const QRectF &rect, QStringView name, const QColor &color, qreal pixelSize)
{
    const char32_t glyph = MaterialIcons::codepoint(name);
    if (!glyph)
        return;
    const qreal size = pixelSize > 0 ? pixelSize : std::min(rect.width(), rect.height());
    struct Key
    {
        char32_t glyph;
        qreal size;
        Qt::LayoutDirection direction;
        bool operator<(const Key &o) const { return std::tie(glyph, size, direction) < std::tie(o.glyph, o.size, o.direction); }
    };
    static std::map<Key, std::pair<QFont, DrawnLine>> lines;
    p.save();
    const Key key { glyph, size, p.layoutDirection() };
    auto it = lines.find(key);
    if (it == lines.end()) {
        if (lines.size() >= 128)
            lines.clear();
        p.setFont(MaterialIcons::font(size));
        it = lines.emplace(key, std::pair(p.font(), DrawnLine(QString::fromUcs4(&glyph, 1), p.font(), p.layoutDirection()))).first;
    } else {
        p.setFont(it->second.first);
    }
    p.setPen(color);
    const QRectF box(rect.center() - QPointF(size / 2, size / 2), QSizeF(size, size));
    it->second.second.draw(p, box, Qt::AlignCenter);
    p.restore();
}

} // namespace kivo
