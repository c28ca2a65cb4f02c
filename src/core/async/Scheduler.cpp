#include "core/async/Scheduler.h"

#include <QTimer>

namespace kivo {

namespace {
Scheduler *installed = nullptr;

RealScheduler &realScheduler()
{
    static RealScheduler real;
    return real;
}
} // namespace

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

TimerHandle RealScheduler::after(std::chrono::milliseconds delay, QObject *context, std::function<void()> fn)
{
    auto cancelled = std::make_shared<bool>(false);
    auto *timer = new QTimer();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    QObject::connect(
        timer, &QTimer::timeout, timer, [timer, cancelled, guard, hasContext, fn = std::move(fn)] {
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
