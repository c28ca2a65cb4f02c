#pragma once

#include "Await.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace kivo::test {

// Runs the event loop until the task has finished and returns its result or rethrows its failure.
// Unlike QCoro::waitFor, it also returns when the task finished before it was awaited.
template<typename T>
T finish(QCoro::Task<T> task, int timeoutMs = 10000)
{
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    std::exception_ptr failure;
    bool done = false;
    auto runner
        = [](QCoro::Task<T> task, auto &result, std::exception_ptr &failure, bool &done) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                result = true;
            } else {
                result = co_await std::move(task);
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

} // namespace kivo::test
