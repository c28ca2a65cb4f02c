/*
 * Draws a widget with shadows, an optional ring and a scale about its centre. The setters store a
 * value and ask for a repaint; where the reach of shadows, ring or scale changes, they also call
 * updateBoundingRect, which makes Qt ask boundingRectFor again. draw then works from back to
 * front: shadows, ring, widget.
 */
#include "core/theme/GlowEffect.h"

#include "core/theme/ShadowPainter.h"

#include <QPainter>

#include <algorithm>

namespace kivo {

GlowEffect::GlowEffect(QObject *parent) : QGraphicsEffect(parent) { }

void GlowEffect::setShadows(const QList<BoxShadow> &shadows)
{
    if (shadows == m_shadows)
        return;
    m_shadows = shadows;
    updateBoundingRect();
    update();
}

void GlowEffect::setCornerRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void GlowEffect::setShapeMargins(const QMarginsF &margins)
{
    m_margins = margins;
    update();
}

void GlowEffect::setStrength(qreal strength)
{
    if (strength == m_strength)
        return;
    m_strength = strength;
    update();
}

void GlowEffect::setScale(qreal scale)
{
    if (scale == m_scale)
        return;
    m_scale = scale;
    updateBoundingRect();
    update();
}

void GlowEffect::setRing(const QColor &color, qreal width, qreal gap)
{
    if (color == m_ring && width == m_ringWidth && gap == m_ringGap)
        return;
    m_ring = color;
    m_ringWidth = width;
    m_ringGap = gap;
    updateBoundingRect();
    update();
}

QRectF GlowEffect::boundingRectFor(const QRectF &sourceRect) const
{
    // The bounds allow for the largest lift any caller uses, so a lift never needs a relayout.
    const qreal grow = std::max<qreal>(m_scale, 1.05) - 1.0;
    // Example: a 200 by 40 source at scale 1, whose ring of width 2 and gap 2 reaches further than
    // its shadows, gives e = 5, so the bounds grow by 10 at each side and by 6 above and below.
    const qreal e = std::max(ShadowPainter::extent(m_shadows), m_ringGap + m_ringWidth) + 1;
    const qreal gx = sourceRect.width() * grow / 2 + e;
    const qreal gy = sourceRect.height() * grow / 2 + e;
    return sourceRect.adjusted(-gx, -gy, gx, gy);
}

void GlowEffect::draw(QPainter *painter)
{
    const QRectF bounds = sourceBoundingRect(Qt::LogicalCoordinates);
    painter->save();
    if (m_scale != 1.0) {
        const QPointF c = bounds.center();
        painter->translate(c);
        painter->scale(m_scale, m_scale);
        painter->translate(-c);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
    }
    if (m_strength > 0 && !m_shadows.isEmpty())
        ShadowPainter::paint(*painter, bounds.marginsRemoved(m_margins), m_radius, m_shadows, m_strength);
    if (m_ring.isValid()) {
        // Before the widget: drawing the source may end the painter's use here.
        // Follows the shape, its corners included, outside the widget's own rectangle.
        const QRectF shape = bounds.marginsRemoved(m_margins);
        // The pen is centred on its path, so the path lies half a width beyond the gap: gap 2 and
        // width 2 give 3, and the stroke covers 2 to 4 pixels off the shape.
        const qreal out = m_ringGap + m_ringWidth / 2;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(m_ring, m_ringWidth));
        painter->setBrush(Qt::NoBrush);
        // Adding the distance to the limited corner radius keeps the ring's arcs concentric with
        // the shape's.
        const qreal r = std::min(m_radius, std::min(shape.width(), shape.height()) / 2) + out;
        painter->drawRoundedRect(shape.adjusted(-out, -out, out, out), r, r);
        painter->restore();
    }
    if (m_scale != 1.0) {
        // A scaled widget is drawn from its picture: drawSource cannot take a transform.
        QPoint offset;
        const QPixmap pm = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        painter->drawPixmap(offset, pm);
    } else {
        drawSource(painter);
    }
    painter->restore();
}

} // namespace kivo
