#include "core/motion/TimedAnimation.h"

#include <algorithm>
#include <cmath>

namespace kivo {

TimedAnimation::TimedAnimation(QObject *parent) : QObject(parent) { }

void TimedAnimation::start(double from)
{
    m_from = std::clamp(from, 0.0, 1.0);
    m_started = Scheduler::current().now();
    if (m_duration.count() <= 0) {
        m_running = false;
        m_timer.cancel();
        if (m_looping) {
            setValue(0.0);
            return;
        }
        m_value = 1.0;
        emit valueChanged(m_value);
        emit finished();
        return;
    }
    m_running = true;
    m_value = m_from;
    emit valueChanged(m_value);
    schedule();
}

void TimedAnimation::stop()
{
    m_running = false;
    m_timer.cancel();
}

void TimedAnimation::setValue(double v)
{
    stop();
    if (v == m_value)
        return;
    m_value = v;
    emit valueChanged(m_value);
}

void TimedAnimation::schedule()
{
    // The last frame falls exactly on the end, so a finished animation is never a frame late.
    auto delay = frameInterval;
    if (!m_looping) {
        const qint64 elapsed = m_started.msecsTo(Scheduler::current().now());
        const qint64 left = qint64((1.0 - m_from) * double(m_duration.count())) - elapsed;
        delay = std::clamp(std::chrono::milliseconds(left), std::chrono::milliseconds(1), frameInterval);
    }
    m_timer = Scheduler::current().after(delay, this, [this] { tick(); });
}

void TimedAnimation::tick()
{
    if (!m_running)
        return;
    const double elapsed = double(m_started.msecsTo(Scheduler::current().now()));
    const double span = double(m_duration.count());
    const double progress = m_from + elapsed / span;
    if (m_looping) {
        m_value = progress - std::floor(progress);
        emit valueChanged(m_value);
        schedule();
        return;
    }
    if (progress >= 1.0) {
        m_running = false;
        m_value = 1.0;
        emit valueChanged(m_value);
        emit finished();
        return;
    }
    m_value = progress;
    emit valueChanged(m_value);
    schedule();
}

AnimatedValue::AnimatedValue(double initial, QObject *parent)
    : QObject(parent), m_from(initial), m_target(initial), m_value(initial)
{
    connect(&m_progress, &TimedAnimation::valueChanged, this, [this](double t) {
        const double eased = m_easing ? m_easing(t) : t;
        const double next = m_from + (m_target - m_from) * eased;
        if (next != m_value) {
            m_value = next;
            emit valueChanged(m_value);
        }
    });
    connect(&m_progress, &TimedAnimation::finished, this, &AnimatedValue::finished);
}

void AnimatedValue::animateTo(double target, std::chrono::milliseconds duration, double (*easing)(double))
{
    if (target == m_target && (m_progress.isRunning() || m_value == target))
        return;
    m_from = m_value;
    m_target = target;
    m_easing = easing;
    m_progress.stop();
    m_progress.setDuration(duration);
    m_progress.start();
}

void AnimatedValue::jumpTo(double target)
{
    m_progress.stop();
    m_from = m_target = target;
    if (m_value != target) {
        m_value = target;
        emit valueChanged(m_value);
    }
}

} // namespace kivo
