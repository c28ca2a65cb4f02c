#pragma once

#include "core/kit/ContainerLink.h"
#include "features/auth/domain/AuthState.h"

#include <QWidget>

namespace kivo {

// The view of "/login": the sign-in island on the desktop, the phone card over drifting waves on
// every other client kind.
class LoginScreen : public QWidget
{
    Q_OBJECT
public:
    explicit LoginScreen(ProviderContainer &container, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void follow(const AuthState &state);

    ContainerLink m_link;
    QWidget *m_validating = nullptr;
};

} // namespace kivo
