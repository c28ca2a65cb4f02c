/*
 * Coroutine helpers for pages whose asynchronous work may fail or outlast them. launchGuarded
 * starts guarded, which awaits the action and turns an exception into a snack bar text, while
 * pickMoment chains the date and time pickers. Each holds its widget in a QPointer, as it may be
 * deleted during a wait.
 */
#include "features/personal/presentation/PersonalKit.h"

#include "core/async/Launch.h"
#include "core/async/Scheduler.h"
#include "core/kit/BusySubmit.h"
#include "core/network/ApiFailure.h"
#include "core/widgets/DateTimePickers.h"
#include "core/widgets/SnackBarHost.h"

namespace kivo {

QCoro::Task<> guarded(QWidget *widget, std::function<QCoro::Task<>()> action)
{
    QPointer<QWidget> page(widget);
    QString message;
    try {
        co_await action();
        co_return;
    } catch (const ApiFailure &failure) {
        message = failure.message();
    } catch (...) {
        message = BusySubmit::fallbackText;
    }
    // Only a failure gets here, as success has already returned; a page deleted meanwhile gets no
    // message.
    if (page)
        SnackBarHost::of(page)->show(message);
}

void launchGuarded(QWidget *page, std::function<QCoro::Task<>()> action)
{
    launch([page = QPointer<QWidget>(page), action = std::move(action)]() -> QCoro::Task<> {
        // Made apart from the await: a by-value argument inside a co_await is destroyed twice.
        QCoro::Task<> run = guarded(page.data(), action);
        co_await std::move(run);
    });
}

QCoro::Task<std::optional<QDateTime>> pickMoment(QWidget *over)
{
    QPointer<QWidget> self(over);
    const QDateTime now = Scheduler::current().now();
    // A year ahead: 365 days of seconds from now.
    const QDate last = now.addSecs(31536000).date();
    const std::optional<QDate> date = co_await pickDate(over, now.date(), now.date(), last);
    if (!date || !self)
        co_return std::nullopt;
    // The clock is read again because the date picker may have stayed open for minutes.
    const std::optional<QTime> time = co_await pickTime(self, Scheduler::current().now().time());
    if (!time || !self)
        co_return std::nullopt;
    co_return pickedMoment(*date, *time);
}

} // namespace kivo
