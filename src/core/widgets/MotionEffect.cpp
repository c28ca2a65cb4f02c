#include "core/widgets/MotionEffect.h"

#include "core/theme/PixmapDraw.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace kivo {

MotionEffect::MotionEffect(QObject *parent) : QGraphicsEffect(parent) { }

namespace {

bool inPlace(const MotionLook &look)
{
    return look.offset.isNull() && look.scaleX == 1.0 && look.scaleY == 1.0;
}

double shownFraction(const MotionLook &look)
{
    return look.opacity <= 0 ? 0.0 : std::clamp(look.visibleFraction, 0.0, 1.0);
}

} // namespace

void MotionEffect::setLook(const MotionLook &look)
{
    if (look == m_look)
        return;
    const MotionLook before = m_look;
    m_look = look;
    const Reach reach { std::max(m_reach.dx, std::abs(look.offset.x())), std::max(m_reach.dy, std::abs(look.offset.y())),
        std::max({ m_reach.grow, look.scaleX, look.scaleY }) };
    if (!(reach == m_reach)) {
        m_reach = reach;
        updateBoundingRect();
    }
    // A widget uncovered from the left in place changes only the part shown before or now: the
    // rest of it, and what lies over that rest, stays as it is. The parent repaints that part, so
    // the kept picture stays the widget's.
    auto *widget = qobject_cast<QWidget *>(parent());
    QWidget *host = widget ? widget->parentWidget() : nullptr;
    if (host && m_drawn && inPlace(before) && inPlace(look) && widget->graphicsEffect() == this) {
        const double shown = std::max(shownFraction(before), shownFraction(look));
        if (shown < 1.0) {
            if (shown > 0.0) {
                const int w = std::min(widget->width(), int(std::ceil(widget->width() * shown)) + 1);
                host->update(QRect(widget->pos(), QSize(w, widget->height())));
            }
            return;
        }
    }
    update();
}

QRectF MotionEffect::boundingRectFor(const QRectF &rect) const
{
    // The moved and scaled picture may land outside the widget; room for it, so it is not cut.
    const qreal dx = m_reach.dx + rect.width() * (m_reach.grow - 1) / 2;
    const qreal dy = m_reach.dy + rect.height() * (m_reach.grow - 1) / 2;
    return rect.adjusted(-dx, -dy, dx, dy);
}

void MotionEffect::draw(QPainter *painter)
{
    const double opacity = std::clamp(m_look.opacity, 0.0, 1.0);
    const double fraction = std::clamp(m_look.visibleFraction, 0.0, 1.0);
    if (opacity <= 0 || fraction <= 0 || m_look.scaleX <= 0 || m_look.scaleY <= 0)
        return;
    // The toolkit renders the whole widget again for every draw, and keeps the picture it made in
    // the pixmap cache until the widget or one inside it asks for a repaint, which drops it there.
    // So while that copy is shared the picture kept here is still the widget's; once it is the only
    // one (a repaint, or the cache made room), the widget is rendered anew.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    QPixmap pm;
    if (m_picture.isNull() || m_picture.isDetached() || m_picture.devicePixelRatio() != ratio) {
        m_picture = QPixmap();
        pm = sourcePixmap(Qt::LogicalCoordinates, &m_origin, QGraphicsEffect::NoPad);
        if (m_drawn)
            m_picture = pm;
    } else {
        pm = m_picture;
    }
    m_drawn = true;
    const QPoint origin = m_origin;
    const QRectF box = sourceBoundingRect(Qt::LogicalCoordinates);
    painter->save();
    painter->setOpacity(painter->opacity() * opacity);
    const QPointF centre = box.center();
    painter->translate(m_look.offset + centre);
    painter->scale(m_look.scaleX, m_look.scaleY);
    painter->translate(-centre);
    if (fraction < 1.0)
        painter->setClipRect(QRectF(box.left(), box.top(), box.width() * fraction, box.height()));
    drawPixmapAt(*painter, origin, pm);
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
