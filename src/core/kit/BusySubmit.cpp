#include "core/kit/BusySubmit.h"

#include "core/async/Launch.h"
#include "core/network/ApiFailure.h"

namespace kivo {

const QString BusySubmit::fallbackText = QStringLiteral("Revisa los datos e inténtalo de nuevo.");

BusySubmit::BusySubmit(QWidget *form, QList<QWidget *> controls) : QObject(form), m_form(form)
{
    for (QWidget *c : controls)
        m_controls.append(c);
}

bool BusySubmit::submit(Action action, std::function<void()> onDone)
{
    if (m_busy || !m_form)
        return false;
    setBusy(true);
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
    QPointer<BusySubmit> self(this);
    setBusy(false);
    if (!self)
        return;
    if (failure) {
        emit failed(failureCode(failure), failureMessage(failure, fallbackText));
        return;
    }
    if (onDone)
        onDone();
}

void BusySubmit::setBusy(bool busy)
{
    m_busy = busy;
    for (const auto &c : m_controls)
        if (c)
            c->setEnabled(!busy);
    emit busyChanged(busy);
}

} // namespace kivo
