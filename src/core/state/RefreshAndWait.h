#pragma once

#include "core/state/ProviderContainer.h"

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QCoreApplication>

#include <coroutine>
#include <memory>

namespace kivo {

namespace detail {

// A one-shot event a coroutine can await; set from a listener.
class SettledEvent
{
public:
    bool await_ready() const noexcept { return m_state->done; }
    void await_suspend(std::coroutine_handle<> waiter) { m_state->waiter = waiter; }
    void await_resume() const noexcept { }

    // Resumes the waiter on the next turn of the event loop, never inside the publishing call.
    void set() const
    {
        if (m_state->done)
            return;
        m_state->done = true;
        if (auto waiter = std::exchange(m_state->waiter, nullptr))
            QMetaObject::invokeMethod(QCoreApplication::instance(), [waiter] { waiter.resume(); },
                Qt::QueuedConnection);
    }

private:
    struct State
    {
        bool done = false;
        std::coroutine_handle<> waiter;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

template<typename S>
bool isSettled(const S &state)
{
    if constexpr (requires { state.isLoading(); })
        return !state.isLoading();
    else
        return true;
}

} // namespace detail

// Loads the provider again and completes once its next state has settled (a value or a failure: a
// failure is the provider's own to show, so it is swallowed here). Completes at once when nothing
// watches the provider: there is nobody to show a reload to.
template<typename P>
QCoro::Task<> refreshAndWait(ProviderContainer &container, const P &provider)
{
    if (!container.exists(provider) || container.element(provider).watcherCount() == 0)
        co_return;
    using S = typename P::State;
    detail::SettledEvent settled;
    // Listening first keeps the element alive and catches a reload that settles at once.
    Subscription sub = container.listen(provider, [settled](const S &, const S &next) {
        if (detail::isSettled(next))
            settled.set();
    });
    container.invalidate(provider);
    co_await settled;
}

} // namespace kivo
