#include "features/business/presentation/LedgerActions.h"

#include "core/async/Launch.h"
#include "core/kit/BusySubmit.h"
#include "core/network/ApiFailure.h"
#include "core/widgets/SnackBarHost.h"
#include "features/business/data/BusinessProviders.h"
#include "features/business/domain/LedgerDate.h"

#include <QPointer>
#include <QWidget>

namespace kivo::ledger {

void refreshAll(ProviderContainer &container)
{
    invalidateLedger(container);
}

void guarded(QWidget *screen, std::function<QCoro::Task<>()> action)
{
    QPointer<QWidget> alive(screen);
    launch([alive, action = std::move(action)]() -> QCoro::Task<> {
        std::exception_ptr failure;
        try {
            co_await action();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure && alive)
            SnackBarHost::of(alive)->show(failureMessage(failure, BusySubmit::fallbackText));
    });
}

QString day(const QDate &date)
{
    return rowDate(date);
}

} // namespace kivo::ledger
