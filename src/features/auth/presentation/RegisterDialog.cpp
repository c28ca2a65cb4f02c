/*
 * Runs account registration as one dialog with two steps, the form and the code sent by e-mail, of
 * which refresh() shows one according to m_verifying. Confirming calls registerAccount() or
 * verify(), and both, like resend(), send their request through the shared BusySubmit, whose
 * callback turns a failure into the notice. A successful registration moves on to the code step,
 * and a successful verification closes the dialog with true; cancelling closes it with false. The
 * e-mail field stays the source of the address in both steps.
 */
#include "features/auth/presentation/RegisterDialog.h"

#include "core/async/Launch.h"
#include "core/config/BuildConfig.h"
#include "core/kit/BusySubmit.h"
#include "core/platform/LinkOpener.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/FormDialog.h"
#include "core/widgets/KivoCheckBox.h"
#include "core/widgets/KivoTextField.h"
#include "core/widgets/NoticeBanner.h"
#include "core/widgets/PlainLabel.h"
#include "features/auth/data/AuthApi.h"
#include "features/auth/presentation/DialogContent.h"
#include "features/auth/presentation/SignInRules.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QUrl>
#include <QVBoxLayout>

namespace kivo {

namespace {

QPushButton *button(const QString &text, const char *kind, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setProperty("kivoButton", QString::fromLatin1(kind));
    b->setCursor(Qt::PointingHandCursor);
    // Reached with the Tab key but not focused by a click, so pressing a button leaves the focus
    // in the field being typed in.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

} // namespace

// The widgets made before the dialog itself exists. The FormDialog base needs the title, content
// and buttons in its constructor, when no member of this class can hold them yet, so build()
// collects them here and the second constructor copies the pointers into the members.
struct RegisterDialog::Parts
{
    QLabel *title;
    QWidget *content;
    QWidget *form;
    QWidget *codeStep;
    KivoTextField *name;
    KivoTextField *email;
    KivoTextField *password;
    KivoTextField *repeat;
    QCheckBox *terms;
    QPushButton *read;
    QLabel *codeText;
    KivoTextField *codeField;
    QLineEdit *code;
    QPushButton *resend;
    QWidget *noticeBox;
    NoticeBanner *banner;
    QPushButton *cancel;
    QPushButton *confirm;
};

RegisterDialog::Parts RegisterDialog::build()
{
    // The braces set every pointer to null until it is assigned below.
    Parts p {};
    p.title = new QLabel;
    p.title->setTextFormat(Qt::PlainText);
    p.title->setObjectName(QStringLiteral("kivoDialogTitle"));
    p.content = new DialogContent(360);
    auto *column = new QVBoxLayout(p.content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The form step.
    auto *form = new QWidget;
    auto *formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(0, 0, 0, 0);
    formColumn->setSpacing(12);
    p.name = new KivoTextField(QStringLiteral("Nombre completo"), form);
    p.name->setObjectName(QStringLiteral("name"));
    p.name->setValidator(
        [](const QString &v) { return signInRules::required(v, QStringLiteral("Escribe tu nombre")); });
    p.email = new KivoTextField(QStringLiteral("Correo electrónico"), form);
    p.email->setObjectName(QStringLiteral("email"));
    p.email->setKeyboardType(KivoTextField::KeyboardType::email);
    p.email->setValidator(&signInRules::email);
    p.password = new KivoTextField(QStringLiteral("Contraseña"), form);
    p.password->setObjectName(QStringLiteral("password"));
    p.password->setObscure(true);
    p.password->setValidator(&signInRules::password);
    p.repeat = new KivoTextField(QStringLiteral("Confirmar contraseña"), form);
    p.repeat->setObjectName(QStringLiteral("repeat"));
    p.repeat->setObscure(true);
    // The validator outlives p, so it captures the field's pointer. It reads the password when it
    // runs, and so compares with what is typed at that time.
    KivoTextField *password = p.password;
    p.repeat->setValidator([password](const QString &v) { return signInRules::sameAs(v, password->text()); });
    for (auto *field : { p.name, p.email, p.password, p.repeat })
        formColumn->addWidget(field);
    auto *terms = new QWidget(form);
    auto *row = new QHBoxLayout(terms);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    p.terms = new KivoCheckBox(QStringLiteral("Acepto los términos y condiciones"), terms);
    p.terms->setObjectName(QStringLiteral("terms"));
    row->addWidget(p.terms, 1);
    p.read = button(QStringLiteral("Leer"), "text", terms);
    p.read->setObjectName(QStringLiteral("readTerms"));
    row->addWidget(p.read);
    formColumn->addWidget(terms);
    p.form = form;
    column->addWidget(form);

    // The code step.
    auto *step = new QWidget;
    auto *stepColumn = new QVBoxLayout(step);
    stepColumn->setContentsMargins(0, 0, 0, 0);
    stepColumn->setSpacing(12);
    // It repeats the address as typed: a long one wraps instead of widening the dialog.
    p.codeText = new PlainLabel(PlainLabel::Lines::wrap, step);
    p.codeText->setObjectName(QStringLiteral("codeText"));
    stepColumn->addWidget(p.codeText);
    // Not validated: the service decides on the code.
    p.codeField = new KivoTextField(QStringLiteral("Código"), step);
    p.codeField->setObjectName(QStringLiteral("code"));
    p.codeField->setKeyboardType(KivoTextField::KeyboardType::number);
    // Six characters at most, as the text of this step announces; shorter input is not held back
    // here.
    p.codeField->setMaxLength(6);
    // The inner line edit is kept as well, since verify() reads it and registerAccount() gives it
    // the focus.
    p.code = p.codeField->lineEdit();
    p.code->setObjectName(QStringLiteral("code"));
    stepColumn->addWidget(p.codeField);
    p.resend = button(QStringLiteral("Reenviar código"), "text", step);
    p.resend->setObjectName(QStringLiteral("resendButton"));
    stepColumn->addWidget(p.resend, 0, Qt::AlignLeft);
    p.codeStep = step;
    column->addWidget(step);

    p.noticeBox = new QWidget(p.content);
    auto *noticeColumn = new QVBoxLayout(p.noticeBox);
    noticeColumn->setContentsMargins(0, 12, 0, 0);
    p.banner = new NoticeBanner(QString(), p.noticeBox);
    p.banner->setObjectName(QStringLiteral("notice"));
    noticeColumn->addWidget(p.banner);
    column->addWidget(p.noticeBox);
    column->addStretch();

    // The buttons have no parent here; they are handed to the FormDialog constructor along with
    // the title and the content.
    p.cancel = button(QStringLiteral("Cancelar"), "text", nullptr);
    p.cancel->setObjectName(QStringLiteral("cancelButton"));
    p.confirm = button(QString(), "filled", nullptr);
    p.confirm->setObjectName(QStringLiteral("confirmButton"));
    return p;
}

// Delegates so that build() runs before the base class is constructed and its result can feed both
// the base and the members.
RegisterDialog::RegisterDialog(
    ProviderContainer &container, std::optional<QString> pendingEmail, QWidget *parent)
    : RegisterDialog(container, std::move(pendingEmail), build(), parent)
{ }

RegisterDialog::RegisterDialog(
    ProviderContainer &container, std::optional<QString> pendingEmail, Parts p, QWidget *parent)
    : FormDialog(p.title, p.content, { p.cancel, p.confirm }, parent)
    , m_container(container)
    , m_title(p.title)
    , m_form(p.form)
    , m_codeStep(p.codeStep)
    , m_name(p.name)
    , m_email(p.email)
    , m_password(p.password)
    , m_repeat(p.repeat)
    , m_terms(p.terms)
    , m_codeText(p.codeText)
    , m_code(p.code)
    , m_resend(p.resend)
    , m_noticeBox(p.noticeBox)
    , m_banner(p.banner)
    , m_cancel(p.cancel)
    , m_confirm(p.confirm)
    , m_verifying(pendingEmail.has_value())
{
    setObjectName(QStringLiteral("registerDialog"));
    // Filled in even though the form is hidden in the code step: refresh(), verify() and resend()
    // all take the address from this field.
    if (pendingEmail)
        m_email->setText(*pendingEmail);
    connect(m_cancel, &QPushButton::clicked, this, [this] { DialogHost::done(this, false); });
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        // One button serves both steps, so the step is looked up at the click and not when the
        // handler is connected.
        if (m_verifying)
            verify();
        else
            registerAccount();
    });
    connect(m_resend, &QPushButton::clicked, this, &RegisterDialog::resend);
    // A run's failure is the notice; a new run clears the one shown.
    m_submit = new BusySubmit(this, { m_cancel, m_confirm, m_resend }, [this] {
        m_notice = m_submit->failure();
        refresh();
    });
    connect(p.read, &QPushButton::clicked, this, [this] {
        // The terms page at the root of the public site, in the system's browser; the result is ignored.
        const QString terms
            = QUrl(BuildConfig::siteUrl()).resolved(QUrl(QStringLiteral("/terminos.html"))).toString();
        std::shared_ptr<const LinkOpener> opener = m_container.read(linkOpenerProvider);
        // The task has its own share of the opener and uses nothing of the dialog, which may be
        // closed while the page is being opened.
        launch([opener, terms]() -> QCoro::Task<> { co_await opener->open(terms); });
    });
    // Comes last, once the members and handlers are set, and gives the dialog its first title,
    // step and button text.
    refresh();
}

// Brings the widgets in line with m_verifying, m_notice and the e-mail field. It changes none of
// these, so it can be called at any time; code that changes m_verifying or m_notice must call it
// afterwards, or the dialog keeps showing the old step or message.
void RegisterDialog::refresh()
{
    m_title->setText(m_verifying ? QStringLiteral("Confirma tu correo") : QStringLiteral("Crear cuenta"));
    m_form->setVisible(!m_verifying);
    m_codeStep->setVisible(m_verifying);
    m_codeText->setText(QStringLiteral("Escribe el código de 6 dígitos enviado a ")
        + m_email->text().trimmed() + QStringLiteral("."));
    m_confirm->setText(m_verifying ? QStringLiteral("Confirmar") : QStringLiteral("Crear cuenta"));
    m_banner->setMessage(m_notice.value_or(QString()));
    // The box carries the 12 pixel margin above the banner, so hiding the box and not just the
    // banner gives that space back too.
    m_noticeBox->setVisible(m_notice.has_value());
}

bool RegisterDialog::isBusy() const
{
    return m_submit->isBusy();
}

void RegisterDialog::registerAccount()
{
    // A run in progress stops here, before validation. validateAll() is given the form step alone,
    // so the code field plays no part.
    if (isBusy() || !KivoTextField::validateAll(m_form))
        return;
    // Checked after the fields, so the notice about the terms appears once they are all valid.
    // Nothing has been sent at this point.
    if (!m_terms->isChecked()) {
        m_notice = QStringLiteral("Debes aceptar los términos y condiciones para continuar.");
        refresh();
        return;
    }
    auto api = m_container.read(authApiProvider);
    const QString name = m_name->text().trimmed();
    const QString email = m_email->text().trimmed();
    // Sent exactly as typed, unlike the name and the address, because spaces at either end may
    // belong to a password.
    const QString password = m_password->text();
    // The request captures copies, so later edits in the fields do not change what it sends. The
    // second function is the step taken on success; a failure leaves m_verifying alone and the
    // form stays up with its input.
    m_submit->submit([api, name, email, password] { return api->registerAccount(name, email, password); },
        [this] {
            m_verifying = true;
            refresh();
            // After refresh(), so that the code field is already visible when it gets the focus.
            m_code->setFocus(Qt::OtherFocusReason);
        });
}

// The code goes out as typed apart from outer spaces, even when it is empty or short. A refusal
// comes back as a failure, shown as the notice, and the dialog stays on this step for another try.
void RegisterDialog::verify()
{
    auto api = m_container.read(authApiProvider);
    const QString email = m_email->text().trimmed();
    const QString code = m_code->text().trimmed();
    m_submit->submit([api, code, email] { return api->verifyEmail(code, email); },
        [this] { DialogHost::done(this, true); });
}

void RegisterDialog::resend()
{
    auto api = m_container.read(authApiProvider);
    const QString email = m_email->text().trimmed();
    m_submit->submit([api, email] { return api->resendCode(email); },
        [this] {
            // Good news uses the same banner as failures and lasts until the BusySubmit callback
            // next overwrites m_notice. The step and the code typed so far stay as they are.
            m_notice = QStringLiteral("Te enviamos un código nuevo.");
            refresh();
        });
}

} // namespace kivo
