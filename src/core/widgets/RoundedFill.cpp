#include "core/widgets/RoundedFill.h"

#include <QPainter>
#include <QPixmap>

#include <cmath>
#include <map>
#include <tuple>

namespace kivo {

bool onWholeDevicePixels(const QPainter &p)
{
    const QTransform &t = p.transform();
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    return t.type() <= QTransform::TxTranslate && t.dx() == std::round(t.dx()) && t.dy() == std::round(t.dy())
        && dpr == std::round(dpr);
}

namespace {

// The four m × m corners of a box of side × side logical pixels, drawn at target's corners.
void drawCorners(QPainter &p, const QPixmap &pm, int side, int m, qreal dpr, const QRect &target)
{
    const int x = target.left(), y = target.top(), w = target.width(), h = target.height();
    auto corner = [&](int tx, int ty, int sx, int sy) {
        p.drawPixmap(QRectF(tx, ty, m, m), pm, QRectF(sx * dpr, sy * dpr, m * dpr, m * dpr));
    };
    corner(x, y, 0, 0);
    corner(x + w - m, y, side - m, 0);
    corner(x, y + h - m, 0, side - m);
    corner(x + w - m, y + h - m, side - m, side - m);
}

qreal ratioOf(const QPainter &p)
{
    return p.device() ? p.device()->devicePixelRatioF() : 1.0;
}

enum class Piece { box, pill, corners, shape };

struct PieceKey
{
    Piece piece;
    QRgb fill, border;
    int size;
    qreal dpr;
    // A whole shape: its size, radius and offset within the pixel.
    qreal width = 0, height = 0, radius = 0, dx = 0, dy = 0;
    bool operator<(const PieceKey &o) const
    {
        return std::tie(piece, fill, border, size, dpr, width, height, radius, dx, dy)
            < std::tie(o.piece, o.fill, o.border, o.size, o.dpr, o.width, o.height, o.radius, o.dx, o.dy);
    }
};

std::map<PieceKey, QPixmap> &pieceCache()
{
    static std::map<PieceKey, QPixmap> cache;
    return cache;
}

// A piece of logical size `logical` rendered once per key by draw(painter).
template <class Draw>
const QPixmap &cachedPiece(const PieceKey &key, QSize logical, Draw draw)
{
    auto &cache = pieceCache();
    auto it = cache.find(key);
    if (it == cache.end()) {
        if (cache.size() > 256) // colours in passing (a change's blend) would pile up
            cache.clear();
        QPixmap pm(logical * key.dpr);
        pm.setDevicePixelRatio(key.dpr);
        pm.fill(Qt::transparent);
        QPainter q(&pm);
        draw(q);
        q.end();
        it = cache.emplace(key, std::move(pm)).first;
    }
    return it->second;
}

} // namespace

// A rounded box (fill and a 1-pixel outline) rendered once per colours, radius and pixel ratio,
// then drawn in pieces: antialiased round corners and 1-pixel strokes cost far more to draw than
// pixmaps.
void paintOutlinedBox(QPainter &p, const QRect &target, const QColor &fill, const QColor &border, int radius)
{
    const qreal dpr = ratioOf(p);
    const int side = 2 * radius + 4;
    const int m = radius + 1;
    auto outline = [&](QPainter &q, const QRectF &r) {
        q.setRenderHint(QPainter::Antialiasing);
        q.setPen(border.alpha() ? QPen(border, 1) : QPen(Qt::NoPen));
        q.setBrush(fill);
        q.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    };
    // Pieces of whole device pixels only: a scaled painter or a fractional ratio would draw them
    // off the pixel grid, with seams between them.
    if (!onWholeDevicePixels(p) || radius < 0 || target.width() < 2 * m + 1
        || target.height() < 2 * m + 1) {
        p.save();
        outline(p, QRectF(target));
        p.restore();
        return;
    }
    const QPixmap &pm = cachedPiece({ Piece::box, fill.rgba(), border.rgba(), radius, dpr }, QSize(side, side),
        [&](QPainter &q) { outline(q, QRectF(0, 0, side, side)); });
    const int x = target.left(), y = target.top(), w = target.width(), h = target.height();
    drawCorners(p, pm, side, m, dpr, target);
    // The edges are the piece's own edge pixels stretched: the border over the fill's half pixel
    // under it, as the path draws them, whatever the colours' alpha.
    const bool smooth = p.testRenderHint(QPainter::Antialiasing);
    const bool filtered = p.testRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    auto edge = [&](const QRect &to, int sx, int sy) { p.drawPixmap(to, pm, QRect(QPoint(sx, sy) * dpr, QSize(1, 1) * dpr)); };
    edge(QRect(x + m, y, w - 2 * m, 1), m, 0);
    edge(QRect(x + m, y + h - 1, w - 2 * m, 1), m, side - 1);
    edge(QRect(x, y + m, 1, h - 2 * m), 0, m);
    edge(QRect(x + w - 1, y + m, 1, h - 2 * m), side - 1, m);
    // On whole pixels an antialiased fill covers the same pixels as a plain one, at many times the cost.
    p.fillRect(QRect(x + m, y + 1, w - 2 * m, h - 2), fill);
    p.fillRect(QRect(x + 1, y + m, m - 1, h - 2 * m), fill);
    p.fillRect(QRect(x + w - m, y + m, m - 1, h - 2 * m), fill);
    p.setRenderHint(QPainter::Antialiasing, smooth);
    p.setRenderHint(QPainter::SmoothPixmapTransform, filtered);
}

void paintOutlinedPill(QPainter &p, const QRect &target, const QColor &fill, const QColor &border)
{
    const int h = target.height();
    const qreal radius = (h - 1) / 2.0;
    const qreal dpr = ratioOf(p);
    const bool whole = onWholeDevicePixels(p);
    const int cap = h / 2 + 1;
    auto outline = [&](QPainter &q, const QRectF &r) {
        q.setRenderHint(QPainter::Antialiasing);
        q.setPen(border.alpha() ? QPen(border, 1) : QPen(Qt::NoPen));
        q.setBrush(fill);
        q.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    };
    if (!whole || h < 2 || target.width() < 2 * cap + 1) {
        p.save();
        outline(p, QRectF(target));
        p.restore();
        return;
    }
    // Both ends with a pixel of straight part between them.
    const int side = 2 * cap + 1;
    const QPixmap &pm = cachedPiece({ Piece::pill, fill.rgba(), border.rgba(), h, dpr }, QSize(side, h),
        [&](QPainter &q) { outline(q, QRectF(0, 0, side, h)); });
    const int x = target.left(), y = target.top(), w = target.width();
    p.drawPixmap(QRectF(x, y, cap, h), pm, QRectF(0, 0, cap * dpr, h * dpr));
    p.drawPixmap(QRectF(x + w - cap, y, cap, h), pm, QRectF((side - cap) * dpr, 0, cap * dpr, h * dpr));
    const bool smooth = p.testRenderHint(QPainter::Antialiasing);
    const bool filtered = p.testRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The straight edges from the piece's own, as for a box.
    p.drawPixmap(QRect(x + cap, y, w - 2 * cap, 1), pm, QRect(QPoint(cap, 0) * dpr, QSize(1, 1) * dpr));
    p.drawPixmap(QRect(x + cap, y + h - 1, w - 2 * cap, 1), pm, QRect(QPoint(cap, h - 1) * dpr, QSize(1, 1) * dpr));
    p.fillRect(QRect(x + cap, y + 1, w - 2 * cap, h - 2), fill);
    p.setRenderHint(QPainter::Antialiasing, smooth);
    p.setRenderHint(QPainter::SmoothPixmapTransform, filtered);
}

void fillRounded(QPainter &p, const QRect &target, const QColor &color, int radius)
{
    const qreal dpr = ratioOf(p);
    const bool whole = onWholeDevicePixels(p);
    if (!whole || radius <= 0 || target.width() < 2 * radius + 2 || target.height() < 2 * radius + 2) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(target), radius, radius);
        p.restore();
        return;
    }
    const int side = 2 * radius + 2;
    const QPixmap &pm = cachedPiece({ Piece::corners, color.rgba(), 0, radius, dpr }, QSize(side, side), [&](QPainter &q) {
        q.setRenderHint(QPainter::Antialiasing);
        q.setPen(Qt::NoPen);
        q.setBrush(color);
        q.drawRoundedRect(QRectF(0, 0, side, side), radius, radius);
    });
    const int m = radius;
    const int x = target.left(), y = target.top(), w = target.width(), h = target.height();
    drawCorners(p, pm, side, m, dpr, target);
    const bool smooth = p.testRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(x + m, y, w - 2 * m, h), color);
    p.fillRect(QRect(x, y + m, m, h - 2 * m), color);
    p.fillRect(QRect(x + w - m, y + m, m, h - 2 * m), color);
    p.setRenderHint(QPainter::Antialiasing, smooth);
}

void fillRoundedShape(QPainter &p, const QRectF &rect, const QColor &color, qreal radius)
{
    const qreal dpr = ratioOf(p);
    const qreal left = std::floor(rect.left()), top = std::floor(rect.top());
    const QSize extent(int(std::ceil(rect.right() - left)), int(std::ceil(rect.bottom() - top)));
    if (!onWholeDevicePixels(p) || rect.isEmpty() || extent.width() > 96 || extent.height() > 96) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(rect, radius, radius);
        p.restore();
        return;
    }
    const QPointF offset(rect.left() - left, rect.top() - top);
    const PieceKey key { Piece::shape, color.rgba(), 0, 0, dpr, rect.width(), rect.height(), radius, offset.x(), offset.y() };
    const QPixmap &pm = cachedPiece(key, extent, [&](QPainter &q) {
        q.setRenderHint(QPainter::Antialiasing);
        q.setPen(Qt::NoPen);
        q.setBrush(color);
        q.drawRoundedRect(QRectF(offset, rect.size()), radius, radius);
    });
    p.drawPixmap(QPointF(left, top), pm);
}

} // namespace kivo
