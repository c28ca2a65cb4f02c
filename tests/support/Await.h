#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <QCoro/QCoroTask>

#include <functional>

namespace kivo::test {

// Runs the event loop until the task has finished and returns its result (or rethrows).
template<typename T>
T await(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// Runs the event loop until cond holds or timeoutMs passed; returns whether it holds.
inline bool spinUntil(const std::function<bool()> &cond, int timeoutMs = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Lets queued calls run (one or a few turns of the event loop).
inline void drainEvents()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace kivo::test
