/*
 * Gives the ledger screens their shared steps: reloading after a change, running a change with its
 * failure shown on screen, and writing dates.
 */
#include "features/business/presentation/LedgerActions.h"

#include "core/async/Launch.h"
#include "core/kit/BusySubmit.h"
#include "core/network/ApiFailure.h"
#include "core/widgets/SnackBarHost.h"
#include "features/business/data/BusinessProviders.h"
#include "features/business/domain/LedgerDate.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace kivo::ledger {

void refreshAll(ProviderContainer &container)
{
    invalidateLedger(container);
}

void guarded(QWidget *screen, std::function<QCoro::Task<>()> action)
{
    // Turns null when the screen is deleted, so a failure that arrives after that is dropped
    // instead of reaching a dead widget.
    QPointer<QWidget> alive(screen);
    launch([alive, action = std::move(action)]() -> QCoro::Task<> {
        std::exception_ptr failure;
        try {
            co_await action();
        } catch (...) {
            // Catches whatever the action throws, so nothing escapes into launch().
            failure = std::current_exception();
        }
        if (failure && alive)
            SnackBarHost::of(alive)->show(failureMessage(failure, BusySubmit::fallbackText));
    });
}

QString day(const QDate &date)
{
    // A month's records fall on a few dozen days: each is written once, not once per row.
    static QHash<QDate, QString> written;
    auto it = written.constFind(date);
    if (it != written.cend())
        return *it;
    // Emptied at 512 dates to bound the memory; the texts are returned by value, so clearing does
    // not touch those handed out.
    if (written.size() >= 512)
        written.clear();
    return *written.insert(date, rowDate(date));
}

} // namespace kivo::ledger
