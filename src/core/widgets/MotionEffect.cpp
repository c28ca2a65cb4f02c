#include "core/widgets/MotionEffect.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace kivo {

MotionEffect::MotionEffect(QObject *parent) : QGraphicsEffect(parent) { }

void MotionEffect::setLook(const MotionLook &look)
{
    if (look == m_look)
        return;
    m_look = look;
    updateBoundingRect();
    update();
}

QRectF MotionEffect::boundingRectFor(const QRectF &rect) const
{
    // The moved and scaled picture may land outside the widget; room for it, so it is not cut.
    const qreal grow = std::max({ m_look.scaleX, m_look.scaleY, 1.0 });
    const qreal dx = std::abs(m_look.offset.x()) + rect.width() * (grow - 1) / 2;
    const qreal dy = std::abs(m_look.offset.y()) + rect.height() * (grow - 1) / 2;
    return rect.adjusted(-dx, -dy, dx, dy);
}

void MotionEffect::draw(QPainter *painter)
{
    const double opacity = std::clamp(m_look.opacity, 0.0, 1.0);
    const double fraction = std::clamp(m_look.visibleFraction, 0.0, 1.0);
    if (opacity <= 0 || fraction <= 0 || m_look.scaleX <= 0 || m_look.scaleY <= 0)
        return;
    QPoint origin;
    const QPixmap pm = sourcePixmap(Qt::LogicalCoordinates, &origin, QGraphicsEffect::NoPad);
    const QRectF box = sourceBoundingRect(Qt::LogicalCoordinates);
    painter->save();
    painter->setOpacity(painter->opacity() * opacity);
    const QPointF centre = box.center();
    painter->translate(m_look.offset + centre);
    painter->scale(m_look.scaleX, m_look.scaleY);
    painter->translate(-centre);
    if (fraction < 1.0)
        painter->setClipRect(QRectF(box.left(), box.top(), box.width() * fraction, box.height()));
    painter->drawPixmap(origin, pm);
    painter->restore();
}

void MotionEffect::apply(QWidget *widget, const MotionLook &look)
{
    auto *effect = qobject_cast<MotionEffect *>(widget->graphicsEffect());
    if (look.isIdentity()) {
        if (effect)
            widget->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new MotionEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setLook(look);
}

MotionLook MotionEffect::lookOf(const QWidget *widget)
{
    if (auto *effect = qobject_cast<MotionEffect *>(widget->graphicsEffect()))
        return effect->look();
    return {};
}

} // namespace kivo
