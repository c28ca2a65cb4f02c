#pragma once

#include "core/async/FrameDriver.h"
#include "core/async/Scheduler.h"

#include <QObject>

#include <chrono>
#include <memory>

namespace kivo {

// A progress from 0 to 1 over a duration, ticked by the scheduler's frame driver (about 60 times a
// second, on its monotonic clock) so tests move it by hand. It is registered with the driver only
// while it runs. A zero duration completes within start(). Callers pass their durations through
// AppMotion::of.
class TimedAnimation : public QObject, private FrameClient
{
    Q_OBJECT
public:
    explicit TimedAnimation(QObject *parent = nullptr);
    ~TimedAnimation() override;

    void setDuration(std::chrono::milliseconds duration) { m_duration = duration; }
    std::chrono::milliseconds duration() const { return m_duration; }
    // Looping runs from 0 to 1 and starts again at 0, until stopped.
    void setLooping(bool looping) { m_looping = looping; }
    bool isLooping() const { return m_looping; }

    // Starts from `from` (0 by default).
    void start(double from = 0.0);
    // Stops where it is.
    void stop();
    // Jumps to v without running.
    void setValue(double v);

    double value() const { return m_value; }
    bool isRunning() const { return m_running; }
    // The animation clock's moment (monotonic) and the value a running animation has at `moment`.
    std::chrono::milliseconds clockNow() const;
    double valueAt(std::chrono::milliseconds moment) const;
    // Nothing on screen changes before `moment`: no frame is needed for this one until then. It
    // holds until the next frame; its end still gets its frame.
    void holdFramesUntil(std::chrono::milliseconds moment);

    static constexpr std::chrono::milliseconds frameInterval = FrameDriver::interval;

signals:
    void valueChanged(double value);
    void finished();

private:
    void onFrame() override;
    std::chrono::milliseconds nextFrame(std::chrono::milliseconds cadence) const override;
    void detach();

    std::chrono::milliseconds m_duration { 0 };
    bool m_looping = false;
    bool m_running = false;
    double m_value = 0.0;
    double m_from = 0.0;
    std::chrono::milliseconds m_started { 0 };
    std::chrono::milliseconds m_holdUntil { 0 };
    std::weak_ptr<FrameDriver> m_driver;
};

// A number that moves to each new target over a duration (a tween from wherever it stands).
class AnimatedValue : public QObject
{
    Q_OBJECT
public:
    explicit AnimatedValue(double initial = 0.0, QObject *parent = nullptr);

    // Moves to target over duration (a zero duration jumps at once). easing maps 0..1 to 0..1.
    void animateTo(double target, std::chrono::milliseconds duration, double (*easing)(double) = nullptr);
    void jumpTo(double target);

    double value() const { return m_value; }
    double target() const { return m_target; }
    bool isRunning() const { return m_progress.isRunning(); }

signals:
    void valueChanged(double value);
    void finished();

private:
    TimedAnimation m_progress;
    double m_from;
    double m_target;
    double m_value;
    double (*m_easing)(double) = nullptr;
};

} // namespace kivo
