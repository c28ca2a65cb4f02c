#include "features/auth/presentation/ForgotPasswordDialog.h"

#include "core/async/Launch.h"
#include "core/network/ApiFailure.h"
#include "core/widgets/FormDialog.h"
#include "core/widgets/KivoTextField.h"
#include "core/widgets/NoticeBanner.h"
#include "features/auth/data/AuthApi.h"
#include "features/auth/presentation/SignInRules.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

ForgotPasswordDialog::ForgotPasswordDialog(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("forgotPasswordDialog"));
    auto *content = new QWidget;
    content->setFixedWidth(360);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_emailStep = new QWidget(content);
    auto *emailColumn = new QVBoxLayout(m_emailStep);
    emailColumn->setContentsMargins(0, 0, 0, 0);
    m_email = new KivoTextField(QStringLiteral("Correo electrónico"), m_emailStep);
    m_email->setObjectName(QStringLiteral("email"));
    m_email->setKeyboardType(KivoTextField::KeyboardType::email);
    m_email->setValidator(&signInRules::email);
    emailColumn->addWidget(m_email);
    column->addWidget(m_emailStep);

    m_codeStep = new QWidget(content);
    auto *codeColumn = new QVBoxLayout(m_codeStep);
    codeColumn->setContentsMargins(0, 0, 0, 0);
    codeColumn->setSpacing(12);
    m_sentText = new QLabel(m_codeStep);
    m_sentText->setObjectName(QStringLiteral("sentText"));
    m_sentText->setTextFormat(Qt::PlainText);
    m_sentText->setWordWrap(true);
    codeColumn->addWidget(m_sentText);
    m_code = new KivoTextField(QStringLiteral("Código"), m_codeStep);
    m_code->setObjectName(QStringLiteral("code"));
    m_code->setKeyboardType(KivoTextField::KeyboardType::number);
    m_code->setValidator(&signInRules::sixDigitCode);
    codeColumn->addWidget(m_code);
    m_password = new KivoTextField(QStringLiteral("Contraseña nueva"), m_codeStep);
    m_password->setObjectName(QStringLiteral("newPassword"));
    m_password->setObscure(true);
    m_password->setValidator(&signInRules::password);
    codeColumn->addWidget(m_password);
    column->addWidget(m_codeStep);

    m_noticeBox = new QWidget(content);
    auto *noticeColumn = new QVBoxLayout(m_noticeBox);
    noticeColumn->setContentsMargins(0, 12, 0, 0);
    m_banner = new NoticeBanner(QString(), m_noticeBox);
    m_banner->setObjectName(QStringLiteral("notice"));
    noticeColumn->addWidget(m_banner);
    column->addWidget(m_noticeBox);
    column->addStretch();

    auto *title = new QLabel(QStringLiteral("Recuperar contraseña"));
    title->setTextFormat(Qt::PlainText);
    m_cancel = new QPushButton(QStringLiteral("Cancelar"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setProperty("kivoButton", QStringLiteral("text"));
    m_confirm = new QPushButton;
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    m_confirm->setProperty("kivoButton", QStringLiteral("filled"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { emit finished(false); });
    connect(m_confirm, &QPushButton::clicked, this, &ForgotPasswordDialog::submit);

    m_frame = new FormDialog(title, content, { m_cancel, m_confirm }, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    refresh();
}

void ForgotPasswordDialog::refresh()
{
    m_emailStep->setVisible(!m_codeSent);
    m_codeStep->setVisible(m_codeSent);
    m_sentText->setText(QStringLiteral("Si ") + m_email->text().trimmed()
        + QStringLiteral(" tiene una cuenta, te enviamos un código de 6 dígitos."));
    m_confirm->setText(m_codeSent ? QStringLiteral("Cambiar contraseña") : QStringLiteral("Enviar código"));
    m_confirm->setEnabled(!m_busy);
    m_cancel->setEnabled(!m_busy);
    m_banner->setMessage(m_notice.value_or(QString()));
    m_noticeBox->setVisible(m_notice.has_value());
}

void ForgotPasswordDialog::submit()
{
    if (m_busy || !KivoTextField::validateAll(m_codeSent ? m_codeStep : m_emailStep))
        return;
    m_busy = true;
    m_notice.reset();
    refresh();
    auto api = m_container.read(authApiProvider);
    const QString email = m_email->text().trimmed();
    const QString code = m_code->text().trimmed();
    const QString password = m_password->text();
    const bool reset = m_codeSent;
    QPointer<ForgotPasswordDialog> self(this);
    launch(
        [self, api, email, code, password, reset]() -> QCoro::Task<> {
            try {
                if (reset) {
                    co_await api->resetPassword(code, email, password);
                    if (self)
                        emit self->finished(true);
                    co_return;
                }
                co_await api->forgotPassword(email);
                if (self)
                    self->m_codeSent = true;
            } catch (const ApiFailure &failure) {
                if (self)
                    self->m_notice = failure.message();
            }
            if (self) {
                self->m_busy = false;
                self->refresh();
            }
        },
        [self](std::exception_ptr) {
            if (self) {
                self->m_notice = QStringLiteral("Revisa los datos e inténtalo de nuevo.");
                self->m_busy = false;
                self->refresh();
            }
        });
}

} // namespace kivo
