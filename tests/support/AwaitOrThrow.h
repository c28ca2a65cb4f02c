#pragma once

#include "Await.h"

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace kivo::test {

// Like await(), but a task that fails rethrows its failure here instead of leaving the event loop
// running (QCoro 0.8's waitFor never returns from a task that threw).
template<typename T>
T awaitOrThrow(QCoro::Task<T> task)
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
        await(settle(std::move(task), failure));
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
        await(settle(std::move(task), failure, result));
        if (failure)
            std::rethrow_exception(failure);
        return std::move(*result);
    }
}

} // namespace kivo::test
