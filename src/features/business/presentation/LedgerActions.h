#pragma once

#include "core/state/ProviderContainer.h"
#include "core/state/RefreshAndWait.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QString>

#include <functional>

class QWidget;

namespace kivo::ledger {

// After a change reached the service: summary, products, sales and expenses load again.
void refreshAll(ProviderContainer &container);

// Runs a change for screen. A failure shows as a snack bar while the screen is there: the service's
// message, or "Revisa los datos e inténtalo de nuevo." for any other failure (the secure store
// failing, say). The session is never ended here, not even for "not_authenticated".
void guarded(QWidget *screen, std::function<QCoro::Task<>()> action);

// "5/3/2026".
QString day(const QDate &date);

// The provider's next settled state: at once when it holds a value or a failure that is not being
// replaced, else once its load ends. It is watched meanwhile, so it is not released under the wait.
template<typename P>
QCoro::Task<typename P::State> settled(ProviderContainer &container, const P &provider)
{
    using S = typename P::State;
    detail::SettledEvent done;
    std::optional<S> last;
    Subscription sub = container.listen(provider, [done, &last](const S &, const S &next) {
        if (!next.isLoading()) {
            last = next;
            done.set();
        }
    });
    const S now = container.read(provider);
    if (!now.isLoading())
        co_return now;
    co_await done;
    co_return *last;
}

} // namespace kivo::ledger
