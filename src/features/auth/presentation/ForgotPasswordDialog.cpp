/*
 * Recovers a password in two steps within one dialog: it requests a code for an email address,
 * then sends that code with a new password. m_codeSent selects the visible step, the confirm
 * button's text, the fields to validate and the request to make. FormDialog takes the content and
 * the buttons as constructor arguments, so build creates the widgets first and Parts carries them
 * to the second constructor. Both requests go through BusySubmit, and refresh brings the widgets
 * in line with the state.
 */
#include "features/auth/presentation/ForgotPasswordDialog.h"

#include "core/kit/BusySubmit.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/KivoTextField.h"
#include "core/widgets/NoticeBanner.h"
#include "core/widgets/PlainLabel.h"
#include "features/auth/data/AuthApi.h"
#include "features/auth/presentation/DialogContent.h"
#include "features/auth/presentation/SignInRules.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

// Carries plain pointers from build to the constructor and deletes nothing itself. The content and
// the two buttons have no parent at first and are handed to FormDialog; the other widgets already
// sit under the content.
struct ForgotPasswordDialog::Parts
{
    QWidget *content;
    KivoTextField *email;
    QLabel *sentText;
    KivoTextField *code;
    KivoTextField *password;
    QWidget *emailStep;
    QWidget *codeStep;
    QWidget *noticeBox;
    NoticeBanner *banner;
    QPushButton *cancel;
    QPushButton *confirm;
};

// Runs while the constructor's arguments are being evaluated, before the dialog exists, so it must
// not use any member and cannot give the dialog as a parent.
ForgotPasswordDialog::Parts ForgotPasswordDialog::build()
{
    Parts p {};
    p.content = new DialogContent(360);
    auto *column = new QVBoxLayout(p.content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Each step has a widget of its own, so that refresh can show or hide it as a whole and submit
    // can validate just the fields inside it.
    p.emailStep = new QWidget(p.content);
    auto *emailColumn = new QVBoxLayout(p.emailStep);
    emailColumn->setContentsMargins(0, 0, 0, 0);
    p.email = new KivoTextField(QStringLiteral("Correo electrónico"), p.emailStep);
    p.email->setObjectName(QStringLiteral("email"));
    p.email->setKeyboardType(KivoTextField::KeyboardType::email);
    p.email->setValidator(&signInRules::email);
    emailColumn->addWidget(p.email);
    column->addWidget(p.emailStep);

    p.codeStep = new QWidget(p.content);
    auto *codeColumn = new QVBoxLayout(p.codeStep);
    codeColumn->setContentsMargins(0, 0, 0, 0);
    codeColumn->setSpacing(12);
    // It repeats the address as typed: a long one wraps instead of widening the dialog.
    p.sentText = new PlainLabel(PlainLabel::Lines::wrap, p.codeStep);
    p.sentText->setObjectName(QStringLiteral("sentText"));
    codeColumn->addWidget(p.sentText);
    p.code = new KivoTextField(QStringLiteral("Código"), p.codeStep);
    p.code->setObjectName(QStringLiteral("code"));
    p.code->setKeyboardType(KivoTextField::KeyboardType::number);
    p.code->setValidator(&signInRules::sixDigitCode);
    codeColumn->addWidget(p.code);
    p.password = new KivoTextField(QStringLiteral("Contraseña nueva"), p.codeStep);
    p.password->setObjectName(QStringLiteral("newPassword"));
    p.password->setObscure(true);
    p.password->setValidator(&signInRules::password);
    codeColumn->addWidget(p.password);
    column->addWidget(p.codeStep);

    // The box holds the 12 pixel gap above the banner, so hiding the box removes the gap along
    // with the notice.
    p.noticeBox = new QWidget(p.content);
    auto *noticeColumn = new QVBoxLayout(p.noticeBox);
    noticeColumn->setContentsMargins(0, 12, 0, 0);
    p.banner = new NoticeBanner(QString(), p.noticeBox);
    p.banner->setObjectName(QStringLiteral("notice"));
    noticeColumn->addWidget(p.banner);
    column->addWidget(p.noticeBox);
    // Takes up spare height at the bottom, so the fields stay at the top when the dialog is taller
    // than its content.
    column->addStretch();

    p.cancel = new QPushButton(QStringLiteral("Cancelar"));
    p.cancel->setObjectName(QStringLiteral("cancelButton"));
    p.cancel->setProperty("kivoButton", QStringLiteral("text"));
    p.confirm = new QPushButton;
    p.confirm->setObjectName(QStringLiteral("confirmButton"));
    p.confirm->setProperty("kivoButton", QStringLiteral("filled"));
    for (QPushButton *b : { p.cancel, p.confirm }) {
        b->setCursor(Qt::PointingHandCursor);
        b->setFocusPolicy(Qt::TabFocus);
    }
    return p;
}

// Delegates so that build is called exactly once and its result serves both the base class and the
// members.
ForgotPasswordDialog::ForgotPasswordDialog(ProviderContainer &container, QWidget *parent)
    : ForgotPasswordDialog(container, build(), parent)
{ }

ForgotPasswordDialog::ForgotPasswordDialog(ProviderContainer &container, Parts p, QWidget *parent)
    : FormDialog(QStringLiteral("Recuperar contraseña"), p.content, { p.cancel, p.confirm }, parent)
    , m_container(container)
    , m_email(p.email)
    , m_sentText(p.sentText)
    , m_code(p.code)
    , m_password(p.password)
    , m_emailStep(p.emailStep)
    , m_codeStep(p.codeStep)
    , m_noticeBox(p.noticeBox)
    , m_banner(p.banner)
    , m_cancel(p.cancel)
    , m_confirm(p.confirm)
{
    setObjectName(QStringLiteral("forgotPasswordDialog"));
    // Closes with false here and with true after a completed reset, so whoever opened the dialog
    // can tell the two apart.
    connect(m_cancel, &QPushButton::clicked, this, [this] { DialogHost::done(this, false); });
    connect(m_confirm, &QPushButton::clicked, this, &ForgotPasswordDialog::submit);
    // refresh reads m_submit, so it must be assigned before the first call below.
    m_submit = new BusySubmit(this, { m_cancel, m_confirm }, [this] { refresh(); });
    refresh();
}

std::optional<QString> ForgotPasswordDialog::notice() const
{
    return m_submit->failure();
}

bool ForgotPasswordDialog::isBusy() const
{
    return m_submit->isBusy();
}

// Derives the whole view from m_codeSent, the typed address and the submission state. It also runs
// during the first step, when the sentence with the address is prepared but its step is hidden.
void ForgotPasswordDialog::refresh()
{
    m_emailStep->setVisible(!m_codeSent);
    m_codeStep->setVisible(m_codeSent);
    m_sentText->setText(QStringLiteral("Si ") + m_email->text().trimmed()
        + QStringLiteral(" tiene una cuenta, te enviamos un código de 6 dígitos."));
    m_confirm->setText(m_codeSent ? QStringLiteral("Cambiar contraseña") : QStringLiteral("Enviar código"));
    m_banner->setMessage(m_submit->failure().value_or(QString()));
    m_noticeBox->setVisible(m_submit->failure().has_value());
}

void ForgotPasswordDialog::submit()
{
    // Validates the visible step only; checking all fields would block the first request on the
    // code and the password, which are still empty and hidden. The busy check comes first, so no
    // messages change while a request is running.
    if (m_submit->isBusy() || !KivoTextField::validateAll(m_codeSent ? m_codeStep : m_emailStep))
        return;
    auto api = m_container.read(authApiProvider);
    const QString email = m_email->text().trimmed();
    if (!m_codeSent) {
        m_submit->submit([api, email] { return api->forgotPassword(email); },
            [this] {
                // The flag is set before refresh, which then shows the code step, and the focus
                // moves only after the field is visible. When the request fails the flag stays
                // false, so the email step remains for another try.
                m_codeSent = true;
                refresh();
                m_code->setFocus(Qt::OtherFocusReason);
            });
        // Ends the first step here; going on would send a reset with a code the user has not
        // received yet.
        return;
    }
    // Spaces around the code are dropped as they are for the address, but the password is sent
    // exactly as typed, because spaces can be part of it.
    const QString code = m_code->text().trimmed();
    const QString password = m_password->text();
    // The address comes from the hidden email field, which keeps its text after the first step, so
    // the reset names the same account the code was requested for.
    m_submit->submit([api, code, email, password] { return api->resetPassword(code, email, password); },
        [this] { DialogHost::done(this, true); });
}

} // namespace kivo
