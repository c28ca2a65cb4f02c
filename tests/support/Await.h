#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

namespace kivo::test {

// Runs the event loop until the task has finished and returns its result, or rethrows its failure
// (QCoro 0.8's waitFor alone never returns from a task that threw).
template<typename T>
T await(QCoro::Task<T> task)
{
    std::exception_ptr failure;
    if constexpr (std::is_void_v<T>) {
        auto settle = [](QCoro::Task<T> t, std::exception_ptr &f) -> QCoro::Task<> {
            try {
                co_await std::move(t);
            } catch (...) {
                f = std::current_exception();
            }
        };
        QCoro::waitFor(settle(std::move(task), failure));
        if (failure)
            std::rethrow_exception(failure);
    } else {
        std::optional<T> result;
        auto settle = [](QCoro::Task<T> t, std::exception_ptr &f, std::optional<T> &r) -> QCoro::Task<> {
            try {
                r.emplace(co_await std::move(t));
            } catch (...) {
                f = std::current_exception();
            }
        };
        QCoro::waitFor(settle(std::move(task), failure, result));
        if (failure)
            std::rethrow_exception(failure);
        return std::move(*result);
    }
}

// Runs the event loop until cond holds or timeoutMs passed; returns whether it holds. The default
// is generous so that a loaded CI machine (sanitizers, parallel tests) does not fail a slow wait.
inline bool spinUntil(const std::function<bool()> &cond, int timeoutMs = 15000)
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
