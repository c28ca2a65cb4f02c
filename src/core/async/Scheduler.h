#pragma once

#include <QDateTime>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>

namespace kivo {

class FrameDriver;

// A pending timer. Destroying or reassigning the handle cancels it, so a widget that owns its
// handles never gets a callback after it is gone.
class TimerHandle
{
public:
    TimerHandle() = default;
    explicit TimerHandle(std::shared_ptr<bool> cancelled) : m_cancelled(std::move(cancelled)) { }
    TimerHandle(TimerHandle &&other) noexcept = default;
    TimerHandle &operator=(TimerHandle &&other) noexcept
    {
        if (this != &other) {
            cancel();
            m_cancelled = std::move(other.m_cancelled);
        }
        return *this;
    }
    TimerHandle(const TimerHandle &) = delete;
    TimerHandle &operator=(const TimerHandle &) = delete;
    ~TimerHandle() { cancel(); }

    void cancel()
    {
        if (m_cancelled) {
            *m_cancelled = true;
            m_cancelled.reset();
        }
    }
    bool isActive() const { return m_cancelled && !*m_cancelled; }

private:
    std::shared_ptr<bool> m_cancelled;
};

// A single-shot timer that is armed again and again without a new allocation (the frame driver's).
class RepeatableTimer
{
public:
    virtual ~RepeatableTimer() = default;
    // (Re)arms the timer: the callback runs once after delay, unless stopped or armed again first.
    virtual void start(std::chrono::milliseconds delay) = 0;
    virtual void stop() = 0;
};

// The clock and timers of the application. Every timer goes through the current scheduler so that
// tests move time by hand instead of sleeping.
class Scheduler
{
public:
    Scheduler();
    virtual ~Scheduler();
    Scheduler(const Scheduler &) = delete;
    Scheduler &operator=(const Scheduler &) = delete;

    // The current local moment.
    virtual QDateTime now() const = 0;
    // A clock that only moves forward, for measuring spans (animations): a change of the system's
    // date or time leaves it alone.
    virtual std::chrono::milliseconds monotonic() const = 0;

    // A timer for fn, owned by the caller, which must not outlive the scheduler.
    virtual std::unique_ptr<RepeatableTimer> createTimer(std::function<void()> fn) = 0;

    // The one frame driver of this scheduler, shared by every running animation.
    std::shared_ptr<FrameDriver> frames();

    // Runs fn once after delay, unless the handle is cancelled first or context (if given) is gone.
    [[nodiscard]] virtual TimerHandle after(
        std::chrono::milliseconds delay, QObject *context, std::function<void()> fn)
        = 0;

    // Resumes the awaiting coroutine after delay.
    auto sleep(std::chrono::milliseconds delay)
    {
        struct Awaiter
        {
            Scheduler *scheduler;
            std::chrono::milliseconds delay;
            TimerHandle handle;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> h)
            {
                handle = scheduler->after(delay, nullptr, [h] { h.resume(); });
            }
            void await_resume() noexcept { handle = TimerHandle(); }
        };
        return Awaiter { this, delay, {} };
    }

    // The scheduler in use: the real one unless a test installed another.
    static Scheduler &current();
    // Installs a scheduler (nullptr restores the real one). The caller keeps ownership.
    static void setCurrent(Scheduler *scheduler);

private:
    std::shared_ptr<FrameDriver> m_frames;
};

// Qt's timers and the system clock.
class RealScheduler final : public Scheduler
{
public:
    QDateTime now() const override;
    std::chrono::milliseconds monotonic() const override;
    TimerHandle after(std::chrono::milliseconds delay, QObject *context, std::function<void()> fn) override;
    std::unique_ptr<RepeatableTimer> createTimer(std::function<void()> fn) override;
};

// Installs a scheduler for the lifetime of the guard.
class ScopedScheduler
{
public:
    explicit ScopedScheduler(Scheduler &scheduler) : m_previous(&Scheduler::current())
    {
        Scheduler::setCurrent(&scheduler);
    }
    ~ScopedScheduler() { Scheduler::setCurrent(m_previous); }
    ScopedScheduler(const ScopedScheduler &) = delete;
    ScopedScheduler &operator=(const ScopedScheduler &) = delete;

private:
    Scheduler *m_previous;
};

} // namespace kivo
