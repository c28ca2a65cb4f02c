#include "core/theme/GlowEffect.h"

#include "core/theme/ShadowPainter.h"

#include <QPainter>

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

QRectF GlowEffect::boundingRectFor(const QRectF &sourceRect) const
{
    const qreal e = ShadowPainter::extent(m_shadows);
    return sourceRect.adjusted(-e, -e, e, e);
}

void GlowEffect::draw(QPainter *painter)
{
    if (m_strength > 0 && !m_shadows.isEmpty()) {
        const QRectF shape = sourceBoundingRect(Qt::LogicalCoordinates).marginsRemoved(m_margins);
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        ShadowPainter::paint(*painter, shape, m_radius, m_shadows, m_strength);
        painter->restore();
    }
    drawSource(painter);
}

} // namespace kivo
