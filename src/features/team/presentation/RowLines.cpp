#include "features/team/presentation/RowLines.h"

#include "core/widgets/MaterialIcons.h"
#include "core/widgets/RoundedFill.h"
#include "core/widgets/TextPaint.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <QPixmap>

#include <cmath>
#include <map>
#include <optional>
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

namespace {

// The image a painter draws into, where its engine draws into one directly.
const QImage *deviceImage(QPainter &p)
{
    QPaintEngine *engine = p.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster)
        return nullptr;
    const QPaintDevice *device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    return static_cast<const QImage *>(device);
}

// The one colour every pixel of at holds, if any.
std::optional<QRgb> plainGround(const QImage &image, const QRect &at)
{
    const uchar *bits = image.constBits();
    const qsizetype stride = image.bytesPerLine();
    const QRgb ground = reinterpret_cast<const QRgb *>(bits + at.top() * stride)[at.left()];
    if (qAlpha(ground) != 255)
        return std::nullopt;
    for (int y = at.top(); y <= at.bottom(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(bits + y * stride);
        // Whole rows at a time, without a branch per pixel.
        QRgb differs = 0;
        for (int x = at.left(); x <= at.right(); ++x)
            differs |= line[x] ^ ground;
        if (differs)
            return std::nullopt;
    }
    return ground;
}

} // namespace

void GroundPatches::paint(QPainter &p, const QRect &rect, const Name &name, const std::function<void(QPainter &)> &draw)
{
    const QImage *image = deviceImage(p);
    const QTransform t = p.deviceTransform();
    const bool plainPainter = image && t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx())
        && t.dy() == std::floor(t.dy()) && p.opacity() == 1.0
        && p.compositionMode() == QPainter::CompositionMode_SourceOver
        && (image->format() == QImage::Format_RGB32 || image->format() == QImage::Format_ARGB32_Premultiplied)
        && image->devicePixelRatio() == 1.0 && p.device();
    const QRect at = rect.translated(int(t.dx()), int(t.dy()));
    const std::optional<QRgb> ground = plainPainter && !rect.isEmpty() && rect.width() <= keptSide
            && rect.height() <= keptSide && image->rect().contains(at)
        ? plainGround(*image, at)
        : std::nullopt;
    if (!ground) {
        draw(p);
        return;
    }
    const int dpi = p.device()->logicalDpiX();
    const Key k { name, rect.size(), *ground, int(image->format()), int(p.renderHints()), int(p.layoutDirection()), dpi };
    auto it = m_kept.constFind(k);
    if (it == m_kept.cend()) {
        if (m_kept.size() >= 512) // colours in passing would pile up
            m_kept.clear();
        QImage patch(rect.size(), image->format());
        patch.fill(uint(*ground));
        // The device's resolution: a font sized in points takes the same pixels.
        patch.setDotsPerMeterX(qRound(dpi / 0.0254));
        patch.setDotsPerMeterY(qRound(p.device()->logicalDpiY() / 0.0254));
        QPainter q(&patch);
        q.setRenderHints(p.renderHints());
        q.setLayoutDirection(p.layoutDirection());
        q.setFont(p.font());
        q.setPen(p.pen());
        q.setBrush(p.brush());
        q.translate(-rect.topLeft());
        draw(q);
        q.end();
        it = m_kept.insert(k, std::move(patch));
    }
    p.drawImage(rect.topLeft(), *it);
}

} // namespace kivo
