/*
 * Paints three dots from one looping wave, each reading its opacity a third of a round after the
 * one before. Both showing the widget and a change of the reduced-motion setting lead to follow(),
 * which decides whether the wave may run; each wave step then asks for a repaint.
 */
#include "core/widgets/ProcessingDots.h"

#include "core/motion/AppMotion.h"
#include "core/motion/MotionSettings.h"
#include "core/motion/TimedAnimation.h"
#include "core/theme/AppPalette.h"

#include <QPainter>

#include <cmath>

namespace kivo {

ProcessingDots::ProcessingDots(const QString &label, QWidget *parent)
    : QWidget(parent), m_wave(new TimedAnimation(this))
{
    setAccessibleName(label);
    setAccessibleDescription(label);
    setFixedSize(sizeHint());
    m_wave->setDuration(std::chrono::milliseconds(periodMs));
    m_wave->setLooping(true);
    connect(m_wave, &TimedAnimation::valueChanged, this, [this] { update(); });
    connect(&MotionSettings::current(), &MotionSettings::reducedMotionChanged, this, [this] { follow(); });
}

double ProcessingDots::dotOpacity(int i, double t)
{
    // The falling half of the sine is cut to 0, so a dot rests at 0.4 for half the round. At t =
    // 0.25 dot 0 is at 1.0, while dot 1 gets a negative sine and stays at 0.4.
    return 0.4 + 0.6 * std::max(0.0, std::sin(2 * M_PI * (t - i / 3.0)));
}

double ProcessingDots::waveValue() const
{
    return m_wave->value();
}

bool ProcessingDots::isAnimating() const
{
    return m_wave->isRunning();
}

void ProcessingDots::follow()
{
    if (AppMotion::reduced() || !isVisible()) {
        m_wave->stop();
    } else if (!m_wave->isRunning()) {
        // Starts from the present value rather than from zero, and only when not already running,
        // so repeated calls don't disturb the wave.
        m_wave->start(m_wave->value());
    }
}

void ProcessingDots::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    follow();
}

void ProcessingDots::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_wave->stop();
}

void ProcessingDots::paintEvent(QPaintEvent *)
{
    const QColor accent = AppPalette::of(this).accent;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double t = m_wave->value();
    for (int i = 0; i < 3; ++i) {
        QColor c = accent;
        c.setAlphaF(float(dotOpacity(i, t)));
        p.setBrush(c);
        // Each 8-wide dot is centred in a 14-wide cell: left edges at 3, 17 and 31 in the 42-wide
        // widget.
        p.drawEllipse(QRectF(3 + i * 14, 0, 8, 8));
    }
}

} // namespace kivo
