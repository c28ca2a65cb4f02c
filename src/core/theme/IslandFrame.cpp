#include "core/theme/IslandFrame.h"

#include "core/theme/ShadowPainter.h"

#include <QCache>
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

int blurs = 0;

QCache<QString, GlowPiece> &pieces()
{
    static QCache<QString, GlowPiece> cache(64);
    return cache;
}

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

} // namespace

QSizeF IslandFrame::Growth::sizeAt(qreal factor) const
{
    return { pillSize.width() + (card.width() - pillSize.width()) * factor,
        pillSize.height() + (card.height() - pillSize.height()) * factor };
}

qreal IslandFrame::Growth::radiusAt(qreal factor) const
{
    return pillRadius + (cardRadius - pillRadius) * factor;
}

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

void IslandFrame::paintGlow(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color, qreal opacity)
{
    if (rect.isEmpty() || opacity <= 0 || color.alpha() == 0)
        return;
    const int pad = glowPad();
    const int r = int(std::lround(std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2)));
    const qreal corner = 2.0 * pad + r;
    const QSizeF target(rect.width() + 2 * pad, rect.height() + 2 * pad);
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
            const QRectF s(sx[i] * dpr, sx[j] * dpr, (sx[i + 1] - sx[i]) * dpr, (sx[j + 1] - sx[j]) * dpr);
            const QRectF t(origin.x() + tx[i], origin.y() + ty[j], tx[i + 1] - tx[i], ty[j + 1] - ty[j]);
            painter.drawPixmap(t, piece->pixmap, s);
        }
    painter.setOpacity(old);
}

void IslandFrame::paint(QPainter &painter, const QRectF &rect, qreal radius, qreal opacity, const QPixmap *content,
    QPointF contentAt, qreal contentOpacity)
{
    if (rect.isEmpty() || opacity <= 0)
        return;
    const qreal old = painter.opacity();
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(old * opacity);
    // The border is drawn on the half pixel inside the shape, so that it stays crisp.
    const QRectF inner = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath path = shape(inner, radius - 0.5);
    painter.fillPath(path, fillColor());
    if (content && !content->isNull() && contentOpacity > 0) {
        painter.save();
        painter.setClipPath(path, Qt::ReplaceClip);
        painter.setOpacity(old * opacity * contentOpacity);
        painter.drawPixmap(contentAt, *content);
        painter.restore();
    }
    painter.setPen(QPen(borderColor(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.setOpacity(old);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
}

int IslandFrame::glowBlurCount()
{
    return blurs;
}

} // namespace kivo
