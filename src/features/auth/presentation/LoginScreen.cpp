#include "features/auth/presentation/LoginScreen.h"

#include "core/async/Launch.h"
#include "core/network/ApiFailure.h"
#include "core/platform/NativeWindow.h"
#include "features/auth/application/AuthController.h"
#include "features/auth/presentation/PlaceholderPage.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace kivo {

LoginScreen::LoginScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LoginScreen"));
    QVBoxLayout *column = placeholderColumn(this, QStringLiteral("Bienvenido a KIVO"));
    m_identifier = new QLineEdit(this);
    m_identifier->setObjectName(QStringLiteral("identifier"));
    m_identifier->setPlaceholderText(QStringLiteral("Correo electrónico o usuario"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setPlaceholderText(QStringLiteral("Contraseña"));
    m_password->setEchoMode(QLineEdit::Password);
    m_button = new QPushButton(QStringLiteral("Ingresar"), this);
    m_button->setObjectName(QStringLiteral("submit"));
    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("notice"));
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setWordWrap(true);
    auto *close = new QPushButton(QStringLiteral("Cerrar KIVO"), this);
    close->setFlat(true);
    for (QWidget *w :
        std::initializer_list<QWidget *> { m_identifier, m_password, m_button, m_notice, close })
        column->addWidget(w);
    column->addStretch();

    connect(m_button, &QPushButton::clicked, this, [this] { submit(); });
    connect(m_password, &QLineEdit::returnPressed, this, [this] { submit(); });
    connect(m_identifier, &QLineEdit::returnPressed, m_password, qOverload<>(&QWidget::setFocus));
    connect(close, &QPushButton::clicked, this, [this] {
        if (auto *c = ProviderContainer::of(this))
            if (NativeWindow *w = c->read(nativeWindowServiceProvider)->currentWindow())
                w->close();
    });
}

void LoginScreen::submit()
{
    ProviderContainer *c = ProviderContainer::of(this);
    if (m_busy || !c)
        return;
    const QString identifier = m_identifier->text().trimmed();
    const QString password = m_password->text();
    if (identifier.isEmpty() || password.trimmed().isEmpty()) {
        m_notice->setText(identifier.isEmpty() ? QStringLiteral("Ingresa tu correo o usuario")
                                               : QStringLiteral("Ingresa tu contraseña"));
        return;
    }
    m_busy = true;
    m_button->setText(QStringLiteral("Validando…"));
    m_notice->clear();
    auto controller = c->notifier(authControllerProvider);
    QPointer<LoginScreen> self(this);
    launch([controller, identifier, password] { return controller->signIn(identifier, password); },
        [self](std::exception_ptr failure) {
            if (!self)
                return;
            self->m_busy = false;
            self->m_button->setText(QStringLiteral("Ingresar"));
            self->m_notice->setText(failureMessage(failure, AuthController::unexpectedFailureText));
        });
}

} // namespace kivo
