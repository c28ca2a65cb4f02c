/*
 * Wraps a child in a layout and plays its entrance through a graphics effect. The effect is
 * installed at construction with value 0, so the child stays unpainted until the entrance moves
 * on. The first show starts the animation, whose ticks go through valueAt to apply; apply hands
 * the value to the effect and removes it at 1.
 */
#include "core/widgets/Reveal.h"

#include "core/motion/AppMotion.h"
#include "core/motion/Easing.h"
#include "core/motion/TimedAnimation.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace kivo {

namespace {
int clampIndex(int index)
{
    return std::clamp(index, 0, 8);
}
} // namespace

// Draws the widget moved and faded; unlike moving the widget itself, the moved picture is not cut
// at the widget's edges.
class Reveal::Effect : public QGraphicsEffect
{
public:
    explicit Effect(QPointF offset, QObject *parent) : QGraphicsEffect(parent), m_offset(offset) { }
    void setValue(double v)
    {
        m_value = v;
        update();
    }
    // Grown by the full offset on both sides, so the moved picture stays inside the area Qt
    // repaints: (0, 14) adds 14 pixels above and below.
    QRectF boundingRectFor(const QRectF &rect) const override
    {
        const qreal dx = std::abs(m_offset.x());
        const qreal dy = std::abs(m_offset.y());
        return rect.adjusted(-dx, -dy, dx, dy);
    }

protected:
    void draw(QPainter *painter) override
    {
        if (m_value <= 0)
            return;
        QPoint origin;
        const QPixmap pm = sourcePixmap(Qt::LogicalCoordinates, &origin, QGraphicsEffect::NoPad);
        painter->save();
        painter->setOpacity(painter->opacity() * m_value);
        // With offset (0, 14) and value 0.5 the picture lands 7 pixels below its place.
        painter->drawPixmap(origin + (m_offset * (1.0 - m_value)).toPoint(), pm);
        painter->restore();
    }

private:
    QPointF m_offset;
    double m_value = 0;
};

Reveal::Reveal(QWidget *child, int index, QPointF offset, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
    , m_index(clampIndex(index))
    , m_offset(offset)
    , m_progress(new TimedAnimation(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    setSizePolicy(child->sizePolicy());
    m_effect = new Effect(offset, this);
    setGraphicsEffect(m_effect);
    connect(m_progress, &TimedAnimation::valueChanged, this,
        [this](double t) { apply(valueAt(m_index, t * durationMs)); });
}

double Reveal::valueAt(int index, double elapsedMs)
{
    const double t = elapsedMs / durationMs;
    // Index 3 starts at 0.24 of the run, about 146 ms in; every index ends with the run, so later
    // items move faster.
    return easing::easeOutCubic(easing::interval(t, 0.08 * clampIndex(index), 1.0));
}

void Reveal::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Hiding and showing again does not replay the entrance.
    if (m_started)
        return;
    m_started = true;
    const auto duration = AppMotion::of(std::chrono::milliseconds(durationMs));
    if (duration.count() == 0) {
        apply(1.0);
        return;
    }
    m_progress->setDuration(duration);
    m_progress->start();
}

void Reveal::apply(double v)
{
    m_value = v;
    if (!m_effect)
        return;
    if (v >= 1.0) {
        // In place: nothing left to cost a frame (and the child may bring an effect of its own).
        setGraphicsEffect(nullptr);
        // setGraphicsEffect has just deleted the effect, so the pointer must be cleared; later
        // calls then stop at the check above.
        m_effect = nullptr;
    } else {
        m_effect->setValue(v);
    }
}

} // namespace kivo
