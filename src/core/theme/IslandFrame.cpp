/*
 * Draws a rounded, bordered island, the glow around it and a picture inside it, at a cost low
 * enough to animate its size. Glow and frame are each rendered into a small pixmap, cached by
 * radius and screen scale (the glow by colour too), then cut into nine parts whose corners are
 * copied and whose edges are stretched; shapes too small for that are drawn directly. Growth
 * supplies the sizes, radii and positions between pill and card, and drawnBounds can supply the
 * contentDrawn that lets paint choose a cheaper clip. The caches and the blur counter are shared
 * by all callers.
 */
#include "core/theme/IslandFrame.h"

#include "core/theme/ShadowPainter.h"

#include <QCache>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace kivo {

namespace {

BoxShadow glowOf(const QColor &color)
{
    return BoxShadow { color, QPointF(0, 0), IslandFrame::glowBlur };
}

// The glow's reach cut to whole pixels, measured with black and used for glows of every colour.
int glowPad()
{
    return int(ShadowPainter::extent(glowOf(Qt::black)));
}

// A blurred rounded rectangle just big enough for its corners: pad outside, the corner, pad inside,
// and a few pixels between that are stretched.
struct GlowPiece
{
    QPixmap pixmap;
    qreal side = 0; // the shape's side (a square)
};

// Counts the pieces pieceFor had to blur; cache hits and glows that paintGlow blurs directly are
// not counted.
int blurs = 0;

QCache<QString, GlowPiece> &pieces()
{
    // Entries cost 1 each, so up to 64 are kept before the least recently used are deleted. The
    // cache owns them: a pointer from pieceFor must not be kept past the next insert.
    static QCache<QString, GlowPiece> cache(64);
    return cache;
}

// The key holds the colour's alpha but not paintGlow's opacity, so a fade reuses one piece. With
// radius 20 and a pad of 30, side is 104 and the image 164; its two 80-pixel corners leave 4
// pixels in the middle to stretch.
const GlowPiece *pieceFor(int radius, const QColor &color, qreal dpr)
{
    const QString key = QStringLiteral("%1/%2/%3").arg(radius).arg(color.rgba()).arg(dpr);
    if (const GlowPiece *hit = pieces().object(key))
        return hit;
    const int pad = glowPad();
    const qreal side = 2.0 * radius + 2.0 * pad + 4.0;
    const QSizeF image(side + 2 * pad, side + 2 * pad);
    QPixmap pm(QSize(int(std::ceil(image.width() * dpr)), int(std::ceil(image.height() * dpr))));
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        ShadowPainter::paint(p, QRectF(pad, pad, side, side), radius, glowOf(color));
    }
    ++blurs;
    auto *piece = new GlowPiece { pm, side };
    pieces().insert(key, piece);
    return piece;
}

// The island's own rounded rectangle (fill and border) at a whole-pixel corner, just big enough for
// its corners: drawn once, then its corners are blitted and its edges stretched to any size.
struct FramePiece
{
    QPixmap pixmap;
    int side = 0;
};

QCache<QString, FramePiece> &framePieces()
{
    static QCache<QString, FramePiece> cache(64);
    return cache;
}

// The half-pixel inset centres the 1-pixel pen on the outermost pixel, so a straight border fills
// that pixel instead of smearing over two; the radius shrinks by the same half to keep the outer
// curve.
void paintShape(QPainter &p, const QRectF &rect, qreal radius)
{
    const QRectF inner = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath path = IslandFrame::shape(inner, radius - 0.5);
    p.fillPath(path, IslandFrame::fillColor());
    p.setPen(QPen(IslandFrame::borderColor(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

const FramePiece *framePieceFor(int radius, qreal dpr)
{
    const QString key = QStringLiteral("%1/%2").arg(radius).arg(dpr);
    if (const FramePiece *hit = framePieces().object(key))
        return hit;
    // Radius 12 gives 28: two corners of 13, as paint cuts them, and 2 pixels between to stretch.
    // paint repeats this formula, so both must change together.
    const int side = 2 * radius + 4;
    QPixmap pm(QSize(int(std::ceil(side * dpr)), int(std::ceil(side * dpr))));
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        paintShape(p, QRectF(0, 0, side, side), radius);
    }
    auto *piece = new FramePiece { pm, side };
    framePieces().insert(key, piece);
    return piece;
}

} // namespace

// A factor of 0 gives the pill and 1 the card; it is not limited, so a value above 1 overshoots.
// Width 60 to 360 at 0.5 is 210.
QSizeF IslandFrame::Growth::sizeAt(qreal factor) const
{
    return { pillSize.width() + (card.width() - pillSize.width()) * factor,
        pillSize.height() + (card.height() - pillSize.height()) * factor };
}

qreal IslandFrame::Growth::radiusAt(qreal factor) const
{
    return pillRadius + (cardRadius - pillRadius) * factor;
}

// The right and bottom edges stay margin away from the view's, so the island grows up and to the
// left. In an 800 by 600 view at the origin with margin 20, a 200 by 100 size lands at (580, 480).
QRectF IslandFrame::Growth::rectAt(const QRectF &view, qreal factor) const
{
    const QSizeF size = sizeAt(factor);
    return { view.right() - margin - size.width(), view.bottom() - margin - size.height(), size.width(),
        size.height() };
}

QPainterPath IslandFrame::shape(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    const qreal r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    path.addRoundedRect(rect, r, r);
    return path;
}

qreal IslandFrame::glowExtent()
{
    return glowPad();
}

void IslandFrame::paintGlow(
    QPainter &painter, const QRectF &rect, qreal radius, const QColor &color, qreal opacity, bool underOpaqueIsland)
{
    if (rect.isEmpty() || opacity <= 0 || color.alpha() == 0)
        return;
    const int pad = glowPad();
    const int r = int(std::lround(std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2)));
    const qreal corner = 2.0 * pad + r;
    const QSizeF target(rect.width() + 2 * pad, rect.height() + 2 * pad);
    // With radius 20 and a pad of 30, corner is 80, so the target's shorter side must exceed 160,
    // and the rect's 100, for anything to be left between the corners.
    if (2 * corner >= std::min(target.width(), target.height())) {
        // Too small for the stretched corners (a pill): blurred as it is, which is rare and faint.
        ShadowPainter::paint(painter, rect, r, glowOf(color), opacity);
        return;
    }
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const GlowPiece *piece = pieceFor(r, color, dpr);
    const qreal source = piece->side + 2 * pad;
    const qreal sx[] = { 0, corner, source - corner, source };
    const qreal tx[] = { 0, corner, target.width() - corner, target.width() };
    const qreal ty[] = { 0, corner, target.height() - corner, target.height() };
    const QPointF origin = rect.topLeft() - QPointF(pad, pad);
    const qreal old = painter.opacity();
    painter.setOpacity(old * opacity);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // The middle cell begins pad plus radius inside the rect, so an opaque island hides
            // it.
            if (i == 1 && j == 1 && underOpaqueIsland)
                continue;
            // Source rectangles are in the pixmap's own pixels, hence the dpr, while targets are
            // in logical units.
            const QRectF s(sx[i] * dpr, sx[j] * dpr, (sx[i + 1] - sx[i]) * dpr, (sx[j + 1] - sx[j]) * dpr);
            const QRectF t(origin.x() + tx[i], origin.y() + ty[j], tx[i + 1] - tx[i], ty[j + 1] - ty[j]);
            painter.drawPixmap(t, piece->pixmap, s);
        }
    painter.setOpacity(old);
}

QRect IslandFrame::drawnBounds(const QPixmap &picture)
{
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    // Nothing drawn gives an empty rectangle, which paint, given it as contentDrawn, takes to mean
    // the whole picture.
    if (right < 0)
        return {};
    const qreal dpr = picture.devicePixelRatio();
    // The + 1 turns the last pixel into an edge: pixels 10 to 29 at dpr 2 give 5 to 15. Rounding
    // goes outwards, so no drawn pixel is left out.
    return QRectF(QPointF(left / dpr, top / dpr), QPointF((right + 1) / dpr, (bottom + 1) / dpr)).toAlignedRect();
}

namespace {

// Whether a rectangle inside the island reaches past one of its rounded corners.
bool reachesCorners(const QRectF &island, qreal radius, const QRectF &drawn)
{
    const QRectF inside = drawn.intersected(island);
    const QPointF corners[] = { inside.topLeft(), inside.topRight(), inside.bottomLeft(), inside.bottomRight() };
    const QPointF centres[] = { island.topLeft() + QPointF(radius, radius), island.topRight() + QPointF(-radius, radius),
        island.bottomLeft() + QPointF(radius, -radius), island.bottomRight() + QPointF(-radius, -radius) };
    for (int i = 0; i < 4; ++i) {
        const QPointF d = corners[i] - centres[i];
        // Only the quarter of the square beyond the arc's centre is rounded off.
        const bool beyondX = i % 2 == 0 ? d.x() < 0 : d.x() > 0;
        const bool beyondY = i < 2 ? d.y() < 0 : d.y() > 0;
        // With radius 20, a corner 4 pixels in from both edges lies 16 by 16 from the arc's
        // centre: 512 against 400, so it is past the arc. At 6 pixels in it is 392 and is not.
        if (beyondX && beyondY && d.x() * d.x() + d.y() * d.y() > radius * radius)
            return true;
    }
    return false;
}

} // namespace

void IslandFrame::paint(QPainter &painter, const QRectF &rect, qreal radius, qreal opacity, const QPixmap *content,
    QPointF contentAt, qreal contentOpacity, const QRect &contentDrawn)
{
    if (rect.isEmpty() || opacity <= 0)
        return;
    const qreal old = painter.opacity();
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(old * opacity);
    // On whole pixels, so that the pieces meet without seams.
    const QRect r(QPoint(qRound(rect.left()), qRound(rect.top())), QPoint(qRound(rect.right()) - 1, qRound(rect.bottom()) - 1));
    const int corner = int(std::lround(std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2)));
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const int side = 2 * corner + 4;
    // Needs room for more than one whole piece and a painter that at most translates, since
    // scaling or rotating would take the cells off whole pixels.
    if (r.width() > side && r.height() > side && painter.transform().type() <= QTransform::TxTranslate) {
        // Corners blitted, edges stretched, the middle filled: no curve is rasterised per frame.
        const FramePiece *piece = framePieceFor(corner, dpr);
        const int c = corner + 1;
        const int xs[] = { 0, c, side - c, side };
        const int xt[] = { r.left(), r.left() + c, r.right() + 1 - c, r.right() + 1 };
        const int yt[] = { r.top(), r.top() + c, r.bottom() + 1 - c, r.bottom() + 1 };
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                const QRect t(QPoint(xt[i], yt[j]), QPoint(xt[i + 1] - 1, yt[j + 1] - 1));
                if (i == 1 && j == 1) {
                    painter.fillRect(t, fillColor());
                    continue;
                }
                const QRectF s(xs[i] * dpr, xs[j] * dpr, (xs[i + 1] - xs[i]) * dpr, (xs[j + 1] - xs[j]) * dpr);
                painter.drawPixmap(QRectF(t), piece->pixmap, s);
            }
    } else {
        paintShape(painter, QRectF(r), corner);
    }
    if (content && !content->isNull() && contentOpacity > 0) {
        painter.save();
        const QRectF inner = QRectF(r).adjusted(1, 1, -1, -1);
        const QRectF drawn = contentDrawn.isEmpty() ? QRectF(contentAt, content->deviceIndependentSize())
                                                    : QRectF(contentDrawn).translated(contentAt);
        // A rectangular clip is cheaper than a path, so the path is used only where the drawn part
        // would show past a rounded corner. Either one replaces the caller's clip until restore.
        if (reachesCorners(inner, corner - 1, drawn))
            painter.setClipPath(shape(inner, corner - 1), Qt::ReplaceClip);
        else
            painter.setClipRect(inner, Qt::ReplaceClip);
        painter.setOpacity(old * opacity * contentOpacity);
        painter.drawPixmap(contentAt, *content);
        painter.restore();
    }
    painter.setOpacity(old);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
}

int IslandFrame::glowBlurCount()
{
    return blurs;
}

} // namespace kivo
