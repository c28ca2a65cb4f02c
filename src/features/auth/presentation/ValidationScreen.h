#pragma once

#include "core/async/Scheduler.h"
#include "core/kit/ContainerLink.h"
#include "features/auth/domain/AuthState.h"
#include "features/auth/presentation/ValidationStageView.h"

#include <QPointer>
#include <QWidget>

namespace kivo {

// The view of "/validating": the stages of a token's validation one after the other, or the
// failure view with "Reintentar" when the service could not be reached. Off the desktop it ends
// the validation by itself 900 ms after the stage ready.
class ValidationScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ValidationScreen(ProviderContainer &container, QWidget *parent = nullptr);

    ValidationStageView *stageView() const { return m_stageView; }
    QWidget *failureView() const { return m_failure; }
    bool finishTimerStarted() const { return m_finishStarted; }

protected:
    // A page on the theme's background, also in a window that is otherwise transparent.
    void paintEvent(QPaintEvent *event) override;

private:
    void follow(const AuthState &state);
    void showFailure(const QString &message);

    ContainerLink m_link;
    QWidget *m_body;
    QPointer<ValidationStageView> m_stageView;
    QPointer<QWidget> m_failure;
    TimerHandle m_finish;
    bool m_finishStarted = false;
};

} // namespace kivo
