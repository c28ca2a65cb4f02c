/*
 * Chooses between an installed scheduler and the process-wide real one, and builds the real one on
 * QTimer and the steady clock. One-shot timers own themselves: each is a heap QTimer that deletes
 * itself after firing or when its context is destroyed. The handle shares only a flag with it, so
 * a cancelled timer still fires but skips its callback.
 */
#include "core/async/Scheduler.h"

#include "core/async/FrameDriver.h"

#include <QTimer>

namespace kivo {

namespace {
Scheduler *installed = nullptr;

RealScheduler &realScheduler()
{
    static RealScheduler real;
    return real;
}
class QtRepeatableTimer final : public RepeatableTimer
{
public:
    explicit QtRepeatableTimer(std::function<void()> fn)
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [fn = std::move(fn)] { fn(); });
    }
    void start(std::chrono::milliseconds delay) override { m_timer.start(delay); }
    void stop() override { m_timer.stop(); }

private:
    QTimer m_timer;
};
} // namespace

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() = default;

std::shared_ptr<FrameDriver> Scheduler::frames()
{
    // Made on first use rather than in the constructor, because FrameDriver calls the virtual
    // createTimer(), which the derived class must be there to answer.
    if (!m_frames)
        m_frames = std::make_shared<FrameDriver>(*this);
    return m_frames;
}

Scheduler &Scheduler::current()
{
    return installed ? *installed : realScheduler();
}

void Scheduler::setCurrent(Scheduler *scheduler)
{
    installed = scheduler;
}

QDateTime RealScheduler::now() const
{
    return QDateTime::currentDateTime();
}

std::chrono::milliseconds RealScheduler::monotonic() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

std::unique_ptr<RepeatableTimer> RealScheduler::createTimer(std::function<void()> fn)
{
    return std::make_unique<QtRepeatableTimer>(std::move(fn));
}

TimerHandle RealScheduler::after(std::chrono::milliseconds delay, QObject *context, std::function<void()> fn)
{
    auto cancelled = std::make_shared<bool>(false);
    auto *timer = new QTimer();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QPointer<QObject> guard(context);
    // Tells a timer set without a context from one whose context is gone; the guard is null in
    // both.
    const bool hasContext = context != nullptr;
    QObject::connect(
        timer, &QTimer::timeout, timer, [timer, cancelled, guard, hasContext, fn = std::move(fn)] {
            // Deferred, as the timer is still emitting the signal that runs this lambda.
            timer->deleteLater();
            if (*cancelled || (hasContext && !guard))
                return;
            *cancelled = true;
            fn();
        });
    if (context)
        QObject::connect(context, &QObject::destroyed, timer, [timer] { timer->deleteLater(); });
    timer->start(delay);
    return TimerHandle(cancelled);
}

} // namespace kivo
