/*
 * Swaps one child widget for another with a timed fade and slide. switchTo moves the current child
 * to the outgoing slot, places both and starts the animation; each tick goes through apply, and
 * finish deletes the outgoing child, resets the look of the remaining one and emits switched. Both
 * are held in QPointers, so a child deleted elsewhere reads as null.
 */
#include "core/widgets/AnimatedSwitcher.h"

#include "core/motion/AppMotion.h"
#include "core/motion/Easing.h"
#include "core/motion/TimedAnimation.h"

#include <QEvent>

#include <algorithm>

namespace kivo {

AnimatedSwitcher::AnimatedSwitcher(Transition transition, QWidget *parent)
    : QWidget(parent), m_transition(transition), m_progress(new TimedAnimation(this))
{
    if (!m_transition.incoming)
        m_transition.incoming = &easing::linear;
    if (!m_transition.outgoing)
        m_transition.outgoing = &easing::linear;
    // Set before the signals are connected, so reaching the rest state here runs neither apply nor
    // finish.
    m_progress->setValue(1.0);
    connect(m_progress, &TimedAnimation::valueChanged, this, [this](double t) { apply(t); });
    connect(m_progress, &TimedAnimation::finished, this, [this] { finish(); });
}

void AnimatedSwitcher::switchTo(QWidget *child)
{
    if (child == m_current)
        return;
    // Only one child can be on its way out; deleting it also clears its QPointer.
    if (m_outgoing)
        delete m_outgoing.data();
    m_outgoing = m_current;
    m_current = child;
    // The leaving child stays visible during the switch but must no longer take clicks.
    if (m_outgoing)
        m_outgoing->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    // A null child is allowed: the current one goes out and nothing comes in.
    if (child) {
        child->setParent(this);
        child->show();
        child->raise();
    }
    place();
    const auto duration = AppMotion::of(m_transition.duration);
    m_progress->setDuration(duration);
    if (!m_outgoing && !isVisible()) {
        // The first child of a switcher nobody sees yet: nothing to animate from.
        m_progress->setValue(1.0);
        finish();
        return;
    }
    m_progress->start();
}

bool AnimatedSwitcher::isSwitching() const
{
    return m_progress->isRunning();
}

double AnimatedSwitcher::progress() const
{
    return m_progress->value();
}

void AnimatedSwitcher::apply(double t)
{
    // The offset shrinks as opacity grows: with slideFrom.x 0.1, a width of 400 and v 0.25, the
    // child sits 30 to the right at a quarter opacity.
    auto lookFor = [this](QWidget *w, double v) {
        const QSize size = w->size();
        MotionLook look;
        look.opacity = v;
        look.offset = QPointF(m_transition.slideFrom.x() * size.width(), m_transition.slideFrom.y() * size.height())
            * (1.0 - v);
        return look;
    };
    if (m_current)
        MotionEffect::apply(m_current, lookFor(m_current, m_transition.incoming(t)));
    // The outgoing curve runs backwards: at t 0.25 it is fed 0.75, so the child fades while
    // sliding towards slideFrom.
    if (m_outgoing)
        MotionEffect::apply(m_outgoing, lookFor(m_outgoing, m_transition.outgoing(1.0 - t)));
}

void AnimatedSwitcher::finish()
{
    // Deleted before place(), so that under topLeft the switcher takes its size from the remaining
    // child alone.
    if (m_outgoing)
        delete m_outgoing.data();
    if (m_current)
        MotionEffect::apply(m_current, MotionLook {});
    place();
    emit switched();
}

QSize AnimatedSwitcher::childSize(QWidget *child) const
{
    if (m_transition.placement == Placement::fill)
        return size();
    // A widget without a size hint reports -1 by -1; the last step lifts that to zero.
    return child->sizeHint().expandedTo(child->minimumSize()).expandedTo(QSize(0, 0));
}

void AnimatedSwitcher::place()
{
    if (m_transition.placement == Placement::topLeft) {
        const QSize wanted = sizeHint();
        if (wanted != size())
            resize(wanted); // resizeEvent places the children
    }
    // Needed even after the check above: when the size stays the same no resize event comes, yet a
    // child may be new or have a new hint.
    for (QWidget *w : { m_outgoing.data(), m_current.data() })
        if (w)
            w->setGeometry(QRect(QPoint(0, 0), childSize(w)));
}

QSize AnimatedSwitcher::sizeHint() const
{
    QSize s(0, 0);
    for (QWidget *w : { m_outgoing.data(), m_current.data() })
        if (w)
            s = s.expandedTo(w->sizeHint()).expandedTo(w->minimumSize());
    return s;
}

QSize AnimatedSwitcher::minimumSizeHint() const
{
    // Under fill the children adapt to the switcher, so their hints must not keep a layout from
    // shrinking it.
    if (m_transition.placement == Placement::fill)
        return QSize(0, 0);
    return sizeHint();
}

void AnimatedSwitcher::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (QWidget *w : { m_outgoing.data(), m_current.data() })
        if (w)
            w->setGeometry(QRect(QPoint(0, 0), childSize(w)));
}

bool AnimatedSwitcher::event(QEvent *event)
{
    // A child whose size hint changed (a card whose content grew) takes its new size.
    if (event->type() == QEvent::LayoutRequest && m_transition.placement == Placement::topLeft)
        place();
    return QWidget::event(event);
}

} // namespace kivo
