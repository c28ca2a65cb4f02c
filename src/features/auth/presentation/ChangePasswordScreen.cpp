#include "features/auth/presentation/ChangePasswordScreen.h"

#include "core/async/Launch.h"
#include "features/auth/application/AuthController.h"
#include "features/auth/presentation/PlaceholderPage.h"

#include <QPushButton>

namespace kivo {

ChangePasswordScreen::ChangePasswordScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ChangePasswordScreen"));
    QVBoxLayout *column = placeholderColumn(this, QStringLiteral("Cambia tu contraseña"));
    auto *signOut = new QPushButton(QStringLiteral("Cerrar sesión"), this);
    column->addWidget(signOut);
    column->addStretch();
    if (ProviderContainer *c = ProviderContainer::of(parent)) {
        auto controller = c->notifier(authControllerProvider);
        connect(signOut, &QPushButton::clicked, this,
            [controller] { launch([controller] { return controller->signOut(); }); });
    }
}

} // namespace kivo
