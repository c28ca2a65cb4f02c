#pragma once

#include "core/network/ApiFailure.h"
#include "core/state/ProviderContainer.h"
#include "features/session/application/SessionEnd.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <utility>

namespace kivo {

// The base of the team-work controllers: a notifier whose state loads asynchronously, that knows
// whether it is still the live notifier of its provider, that lets only its newest load publish,
// and that ends the session when the service no longer accepts it.
template<typename T>
class AsyncController : public Notifier<AsyncValue<T>>
{
public:
    using Value = AsyncValue<T>;

protected:
    AsyncController(Ref ref, Value initial)
        : Notifier<Value>(std::move(ref), std::move(initial))
        , m_current(std::make_shared<bool>(true))
        , m_sessionEnd(this->ref().read(sessionEndProvider))
    {
        this->ref().onDispose([current = m_current] { *current = false; });
    }

    // False once the provider was released or rebuilt: such a controller publishes nothing more.
    bool isCurrent() const { return *m_current; }

    // Every load of the state takes a ticket when it starts; only the newest one may publish, so
    // an answer that a newer load overtook never overwrites what that load brought.
    quint64 beginLoad() { return ++m_loads; }
    bool isNewest(quint64 ticket) const { return isCurrent() && ticket == m_loads; }

    // Runs a request; when it fails with "not_authenticated", ends the session first and then
    // passes the same failure on. Every other failure passes on unchanged.
    template<typename R>
    QCoro::Task<R> guard(QCoro::Task<R> request)
    {
        const std::shared_ptr<SessionEnd> sessionEnd = m_sessionEnd;
        std::exception_ptr failure;
        try {
            if constexpr (std::is_void_v<R>) {
                co_await std::move(request);
                co_return;
            } else {
                co_return co_await std::move(request);
            }
        } catch (const ApiFailure &f) {
            if (f.code() != ApiFailure::notAuthenticatedCode)
                throw;
            failure = std::current_exception();
        }
        co_await sessionEnd->end();
        std::rethrow_exception(failure);
    }

    QCoro::Task<> endSession() { return m_sessionEnd->end(); }

private:
    std::shared_ptr<bool> m_current;
    std::shared_ptr<SessionEnd> m_sessionEnd;
    quint64 m_loads = 0;
};

// The state a controller starts with: on a rebuild the previous value or failure, marked as
// reloading, so the screen keeps it until the new result replaces it; on a first build, loading.
template<typename P>
typename P::State carriedState(Ref &ref, const P &provider)
{
    auto &element = ref.container().element(provider);
    if (element.hasState())
        return element.state().reloading();
    return P::State::loading();
}

} // namespace kivo
