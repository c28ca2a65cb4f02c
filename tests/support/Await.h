#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace kivo::test {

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

// Runs the event loop until the task has finished and returns its result or rethrows its failure;
// throws when it has not finished within timeoutMs. (QCoro's waitFor never returns from a task that
// throws, and has no time limit.)
template<typename T>
T await(QCoro::Task<T> task, int timeoutMs = 15000)
{
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    std::exception_ptr failure;
    bool done = false;
    [](QCoro::Task<T> t, auto &result, std::exception_ptr &failure, bool &done) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(t);
                result = true;
            } else {
                result = co_await std::move(t);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    }(std::move(task), result, failure, done);
    if (!spinUntil([&] { return done; }, timeoutMs))
        throw std::runtime_error("the task did not finish in time");
    if (failure)
        std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

// Lets queued calls run (one or a few turns of the event loop).
inline void drainEvents()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace kivo::test
