#include "features/home/presentation/HomeScreen.h"

#include "core/async/Launch.h"
#include "features/auth/application/AuthController.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

HomeScreen::HomeScreen(Account account, QWidget *parent) : QWidget(parent), m_account(std::move(account))
{
    setObjectName(QStringLiteral("HomeScreen"));
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->addStretch();
    for (const QString &text : { QStringLiteral("Hola, %1").arg(m_account.displayName), m_account.roleLabel(),
             m_account.companyName.value_or(QString()) }) {
        auto *label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
    }
    auto *signOut = new QPushButton(QStringLiteral("Cerrar sesión"), this);
    signOut->setObjectName(QStringLiteral("signOut"));
    column->addWidget(signOut, 0, Qt::AlignCenter);
    column->addStretch();
    if (ProviderContainer *c = ProviderContainer::of(parent)) {
        auto controller = c->notifier(authControllerProvider);
        connect(signOut, &QPushButton::clicked, this,
            [controller] { launch([controller] { return controller->signOut(); }); });
    }
}

} // namespace kivo
