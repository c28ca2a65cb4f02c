#include "features/home/presentation/HomeScreen.h"

#include "core/async/Launch.h"
#include "core/widgets/PlainLabel.h"
#include "features/auth/application/AuthController.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

HomeScreen::HomeScreen(ProviderContainer &container, Account account, QWidget *parent)
    : QWidget(parent), m_link(container), m_account(std::move(account))
{
    setObjectName(QStringLiteral("HomeScreen"));
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->addStretch();
    auto addLine = [&](const QString &format, const QString &piece) {
        auto *label = new PlainLabel(PlainLabel::Lines::single, this);
        label->setPieces(format, { piece });
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
    };
    addLine(QStringLiteral("Hola, %1"), m_account.displayName);
    addLine(QStringLiteral("%1"), m_account.roleLabel());
    addLine(QStringLiteral("%1"), m_account.companyName.value_or(QString()));
    auto *signOut = new QPushButton(QStringLiteral("Cerrar sesión"), this);
    signOut->setObjectName(QStringLiteral("signOut"));
    column->addWidget(signOut, 0, Qt::AlignCenter);
    column->addStretch();
    auto controller = m_link.notifier(authControllerProvider);
    connect(signOut, &QPushButton::clicked, this,
        [controller] { launch([controller] { return controller->signOut(); }); });
}

} // namespace kivo
