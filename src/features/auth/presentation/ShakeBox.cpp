/*
 * Wraps one child widget and swings it sideways by moving its geometry, while the child's size
 * hints and height for width pass through to the outer layout. An animated value from 0 to 1
 * drives the swing; value changes and resizes reposition the child through the same function.
 */
#include "features/auth/presentation/ShakeBox.h"

#include "core/motion/MotionSettings.h"

#include <QEvent>

#include <cmath>
#include <numbers>

using namespace std::chrono_literals;

namespace kivo {

ShakeBox::ShakeBox(QWidget *child, QWidget *parent) : QWidget(parent), m_child(child), m_shake(this)
{
    m_child->setParent(this);
    m_shake.setDuration(420ms);
    m_shake.setValue(1);
    connect(&m_shake, &TimedAnimation::valueChanged, this, &ShakeBox::place);
    setSizePolicy(child->sizePolicy());
    m_child->installEventFilter(this);
}

bool ShakeBox::eventFilter(QObject *watched, QEvent *event)
{
    // The child sits in no layout, so a change of its hints is passed on by hand.
    if (watched == m_child && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QWidget::eventFilter(watched, event);
}

void ShakeBox::shake()
{
    if (MotionSettings::current().reducedMotion())
        return;
    m_shake.start(0);
}

double ShakeBox::offset() const
{
    // Zero at v = 0 and v = 1, so the child starts and ends in place. At v = 1/12 the sine is 1
    // and 8 · 11/12 ≈ 7.3, rounded to 7 pixels.
    const double v = m_shake.value();
    return 8 * std::sin(6 * std::numbers::pi * v) * (1 - v);
}

QSize ShakeBox::sizeHint() const
{
    return m_child->sizeHint();
}

QSize ShakeBox::minimumSizeHint() const
{
    return m_child->minimumSizeHint();
}

bool ShakeBox::hasHeightForWidth() const
{
    return m_child->hasHeightForWidth();
}

int ShakeBox::heightForWidth(int width) const
{
    return m_child->heightForWidth(width);
}

void ShakeBox::resizeEvent(QResizeEvent *)
{
    place();
}

void ShakeBox::place()
{
    m_child->setGeometry(int(std::lround(offset())), 0, width(), height());
}

} // namespace kivo
