#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace kivo {

// Where a failure that escaped a launched coroutine goes. The default drops it (the product keeps no
// log); tests install a handler that records it.
using UnhandledFailureHandler = std::function<void(std::exception_ptr)>;
void setUnhandledFailureHandler(UnhandledFailureHandler handler);
void reportUnhandledFailure(std::exception_ptr failure);

// Starts a coroutine from a slot, a listener or a constructor. Every failure is caught: onError gets
// it when given, otherwise it goes to the unhandled-failure handler. fn is kept alive (with its
// captures) until the coroutine has finished.
template<typename Fn>
requires std::is_invocable_v<Fn &>
void launch(Fn fn, std::function<void(std::exception_ptr)> onError = {})
{
    [](Fn fn, std::function<void(std::exception_ptr)> onError) -> QCoro::Task<> {
        try {
            co_await std::invoke(fn);
        } catch (...) {
            auto failure = std::current_exception();
            if (onError) {
                try {
                    onError(failure);
                } catch (...) {
                    reportUnhandledFailure(std::current_exception());
                }
            } else {
                reportUnhandledFailure(failure);
            }
        }
    }(std::move(fn), std::move(onError));
}

} // namespace kivo
