/*
 * Turns clock time into a progress value and emits it frame by frame. start() notes the driver's
 * time and registers with it; onFrame() computes the value from elapsed time, not from a count of
 * frames, so a late frame skips ahead without stretching the run. stop() and the destructor
 * unregister. AnimatedValue maps such a progress through its easing onto the span between two
 * numbers.
 */
#include "core/motion/TimedAnimation.h"

#include <algorithm>
#include <cmath>

namespace kivo {

TimedAnimation::TimedAnimation(QObject *parent) : QObject(parent) { }

TimedAnimation::~TimedAnimation()
{
    detach();
}

void TimedAnimation::detach()
{
    if (auto driver = m_driver.lock())
        driver->remove(this);
    m_driver.reset();
}

void TimedAnimation::start(double from)
{
    detach();
    m_from = std::clamp(from, 0.0, 1.0);
    if (m_duration.count() <= 0) {
        m_running = false;
        // A loop without a duration has no end to reach, so it rests at 0 and does not emit
        // finished().
        if (m_looping) {
            setValue(0.0);
            return;
        }
        m_value = 1.0;
        emit valueChanged(m_value);
        emit finished();
        return;
    }
    const std::shared_ptr<FrameDriver> driver = Scheduler::current().frames();
    m_started = driver->now();
    m_holdUntil = std::chrono::milliseconds(0);
    m_running = true;
    m_value = m_from;
    m_driver = driver;
    driver->add(this);
    emit valueChanged(m_value);
}

void TimedAnimation::stop()
{
    m_running = false;
    detach();
}

void TimedAnimation::setValue(double v)
{
    stop();
    if (v == m_value)
        return;
    m_value = v;
    emit valueChanged(m_value);
}

std::chrono::milliseconds TimedAnimation::nextFrame(std::chrono::milliseconds cadence) const
{
    // A hold later than the cadence postpones the frame, but not past the end of a run that does
    // not loop. With 200 ms and a start from 0.25, that end is 150 ms after m_started.
    std::chrono::milliseconds next = std::max(cadence, m_holdUntil);
    // The last frame falls exactly on the end, so a finished animation is never a frame late.
    if (!m_looping && m_running)
        next = std::min(next,
            m_started + std::chrono::milliseconds(qint64(std::ceil((1.0 - m_from) * double(m_duration.count())))));
    return next;
}

std::chrono::milliseconds TimedAnimation::clockNow() const
{
    if (const auto driver = m_driver.lock())
        return driver->now();
    return Scheduler::current().monotonic();
}

double TimedAnimation::valueAt(std::chrono::milliseconds moment) const
{
    if (!m_running || m_duration.count() <= 0)
        return m_value;
    const double progress = m_from + double((moment - m_started).count()) / double(m_duration.count());
    if (m_looping)
        return progress - std::floor(progress);
    return std::min(progress, 1.0);
}

void TimedAnimation::holdFramesUntil(std::chrono::milliseconds moment)
{
    m_holdUntil = moment;
    if (const auto driver = m_driver.lock())
        driver->nextFrameChanged();
}

void TimedAnimation::onFrame()
{
    const auto driver = m_driver.lock();
    if (!m_running || !driver)
        return;
    m_holdUntil = std::chrono::milliseconds(0);
    const double elapsed = double((driver->now() - m_started).count());
    const double span = double(m_duration.count());
    const double progress = m_from + elapsed / span;
    if (m_looping) {
        // Keeps only the fraction: a progress of 2.25 gives 0.25 in the third pass.
        m_value = progress - std::floor(progress);
        emit valueChanged(m_value);
        return;
    }
    if (progress >= 1.0) {
        // Unregisters before the signals go out, so a slot on finished() sees isRunning() as false
        // and can call start() without the new run being stopped here.
        stop();
        m_value = 1.0;
        emit valueChanged(m_value);
        emit finished();
        return;
    }
    m_value = progress;
    emit valueChanged(m_value);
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
    // Repeating the target of a running move leaves its timing and easing as they are; at rest on
    // the target nothing is emitted.
    if (target == m_target && (m_progress.isRunning() || m_value == target))
        return;
    // Starts from the present value: a move from 0 to 100, redirected to 20 when at 60, goes down
    // from 60.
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
