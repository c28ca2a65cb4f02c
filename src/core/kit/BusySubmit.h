#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace kivo {

// The busy state of a form that sends something: one run at a time. While a run is going on the
// controls are disabled; the action is awaited; an ApiFailure ends as its own message and any other
// failure as fallbackText; the busy state always ends, also when the form goes meanwhile (nothing
// of the form is touched then). A submit while busy does nothing, so nothing is sent twice.
//
//     m_submit = new BusySubmit(this, { m_cancel, m_confirm }, [this] { refresh(); });
//     m_submit->submit([api, email] { return api->forgotPassword(email); }, [this] { codeSent(); });
//     // refresh() shows m_submit->isBusy() and m_submit->failure().
class BusySubmit : public QObject
{
    Q_OBJECT
public:
    static const QString fallbackText; // "Revisa los datos e inténtalo de nuevo."
    using Action = std::function<QCoro::Task<>()>;

    // form owns the helper; controls are disabled while busy (they stay in the form's hands
    // otherwise); changed runs whenever the busy state or the failure changes.
    explicit BusySubmit(QWidget *form, QList<QWidget *> controls = {}, std::function<void()> changed = {});

    bool isBusy() const { return m_busy; }
    // The message of the last run's failure; cleared when a run starts.
    const std::optional<QString> &failure() const { return m_failure; }
    // Starts action unless a run is going on; false when it did nothing. onDone runs after a
    // success, only while the form lives.
    bool submit(Action action, std::function<void()> onDone = {});

signals:
    // After a failed run, once the busy state has ended. code is empty for a failure that is not an
    // ApiFailure.
    void failed(const QString &code, const QString &message);

private:
    void setState(bool busy, std::optional<QString> failure);
    void finish(std::exception_ptr failure, const std::function<void()> &onDone);

    QPointer<QWidget> m_form;
    QList<QPointer<QWidget>> m_controls;
    std::function<void()> m_changed;
    bool m_busy = false;
    std::optional<QString> m_failure;
};

} // namespace kivo
