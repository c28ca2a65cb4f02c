#pragma once

#include "core/state/ProviderContainer.h"
#include "features/auth/domain/AuthState.h"

#include <QWidget>

namespace kivo {

// The view of "/login": the sign-in island on the desktop, the phone card over drifting waves on
// every other client kind.
class LoginScreen : public QWidget
{
    Q_OBJECT
public:
    // The route view: the container is the one attached above parent.
    explicit LoginScreen(QWidget *parent);
    explicit LoginScreen(ProviderContainer &container, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void follow(const AuthState &state);

    ProviderContainer &m_container;
    QWidget *m_validating = nullptr;
    Subscription m_session;
};

} // namespace kivo
