/*
 * Runs one awaited action at a time for a form and reports how it ended. submit() sets the busy
 * state before it launches the coroutine, so a second call is refused at once. The coroutine
 * catches whatever the action throws and hands it to finish(), which ends the busy state before it
 * emits failed or calls onDone.
 */
#include "core/kit/BusySubmit.h"

#include "core/async/Launch.h"
#include "core/network/ApiFailure.h"

namespace kivo {

const QString BusySubmit::fallbackText = QStringLiteral("Revisa los datos e inténtalo de nuevo.");

BusySubmit::BusySubmit(QWidget *form, QList<QWidget *> controls, std::function<void()> changed)
    : QObject(form), m_form(form), m_changed(std::move(changed))
{
    for (QWidget *c : controls)
        m_controls.append(c);
}

bool BusySubmit::submit(Action action, std::function<void()> onDone)
{
    if (m_busy || !m_form)
        return false;
    setState(true, std::nullopt);
    QPointer<BusySubmit> self(this);
    launch([self, action = std::move(action), onDone = std::move(onDone)]() -> QCoro::Task<> {
        std::exception_ptr failure;
        try {
            co_await action();
        } catch (...) {
            failure = std::current_exception();
        }
        // The form may have gone while the action ran: then nothing of it is touched.
        if (self && self->m_form)
            self->finish(failure, onDone);
    });
    return true;
}

void BusySubmit::finish(std::exception_ptr failure, const std::function<void()> &onDone)
{
    // The changed callback run by setState() may delete the form and this helper with it, so self
    // is checked before anything is emitted or called.
    QPointer<BusySubmit> self(this);
    if (failure) {
        const QString code = failureCode(failure);
        const QString message = failureMessage(failure, fallbackText);
        setState(false, message);
        if (self)
            emit failed(code, message);
        return;
    }
    setState(false, std::nullopt);
    if (self && onDone)
        onDone();
}

void BusySubmit::setState(bool busy, std::optional<QString> failure)
{
    m_busy = busy;
    m_failure = std::move(failure);
    for (const auto &c : m_controls)
        if (c)
            c->setEnabled(!busy);
    if (m_changed)
        m_changed();
}

} // namespace kivo
