#include "features/auth/presentation/RegisterDialog.h"

#include "core/async/Launch.h"
#include "core/config/BuildConfig.h"
#include "core/network/ApiFailure.h"
#include "core/platform/LinkOpener.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/FormDialog.h"
#include "core/widgets/KivoTextField.h"
#include "core/widgets/NoticeBanner.h"
#include "features/auth/data/AuthApi.h"
#include "features/auth/presentation/SignInRules.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace kivo {

namespace {

QPushButton *button(const QString &text, const char *kind, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setProperty("kivoButton", QString::fromLatin1(kind));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

RegisterDialog::RegisterDialog(ProviderContainer &container, std::optional<QString> pendingEmail, QWidget *parent)
    : QWidget(parent), m_container(container), m_verifying(pendingEmail.has_value())
{
    setObjectName(QStringLiteral("registerDialog"));
    auto *content = new QWidget;
    content->setFixedWidth(360);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_steps = new QStackedWidget(content);
    m_steps->addWidget(buildForm());
    m_steps->addWidget(buildCodeStep());
    column->addWidget(m_steps);
    m_noticeBox = new QWidget(content);
    auto *noticeColumn = new QVBoxLayout(m_noticeBox);
    noticeColumn->setContentsMargins(0, 12, 0, 0);
    m_banner = new NoticeBanner(QString(), m_noticeBox);
    m_banner->setObjectName(QStringLiteral("notice"));
    noticeColumn->addWidget(m_banner);
    column->addWidget(m_noticeBox);
    column->addStretch();
    if (pendingEmail)
        m_email->setText(*pendingEmail);

    m_title = new QLabel;
    m_title->setTextFormat(Qt::PlainText);
    m_cancel = button(QStringLiteral("Cancelar"), "text", nullptr);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_confirm = button(QString(), "filled", nullptr);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { emit finished(false); });
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        if (m_verifying)
            verify();
        else
            registerAccount();
    });

    m_frame = new FormDialog(m_title, content, { m_cancel, m_confirm }, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    refresh();
}

QWidget *RegisterDialog::buildForm()
{
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_name = new KivoTextField(QStringLiteral("Nombre completo"), form);
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setValidator([](const QString &v) { return signInRules::required(v, QStringLiteral("Escribe tu nombre")); });
    m_email = new KivoTextField(QStringLiteral("Correo electrónico"), form);
    m_email->setObjectName(QStringLiteral("email"));
    m_email->setKeyboardType(KivoTextField::KeyboardType::email);
    m_email->setValidator(&signInRules::email);
    m_password = new KivoTextField(QStringLiteral("Contraseña"), form);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setObscure(true);
    m_password->setValidator(&signInRules::password);
    m_repeat = new KivoTextField(QStringLiteral("Confirmar contraseña"), form);
    m_repeat->setObjectName(QStringLiteral("repeat"));
    m_repeat->setObscure(true);
    m_repeat->setValidator([this](const QString &v) { return signInRules::sameAs(v, m_password->text()); });
    for (auto *field : { m_name, m_email, m_password, m_repeat })
        column->addWidget(field);

    auto *terms = new QWidget(form);
    auto *row = new QHBoxLayout(terms);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_terms = new QCheckBox(QStringLiteral("Acepto los términos y condiciones"), terms);
    m_terms->setObjectName(QStringLiteral("terms"));
    row->addWidget(m_terms, 1);
    auto *read = button(QStringLiteral("Leer"), "text", terms);
    read->setObjectName(QStringLiteral("readTerms"));
    connect(read, &QPushButton::clicked, this, [this] {
        const QUrl terms = QUrl(BuildConfig::siteUrl()).resolved(QUrl(QStringLiteral("/terminos.html")));
        auto opener = m_container.read(linkOpenerProvider);
        launch([opener, terms]() -> QCoro::Task<> { (void)co_await opener->open(terms); });
    });
    row->addWidget(read);
    column->addWidget(terms);
    return form;
}

QWidget *RegisterDialog::buildCodeStep()
{
    auto *step = new QWidget;
    auto *column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_codeText = new QLabel(step);
    m_codeText->setObjectName(QStringLiteral("codeText"));
    m_codeText->setTextFormat(Qt::PlainText);
    m_codeText->setWordWrap(true);
    column->addWidget(m_codeText);

    auto *field = new QWidget(step);
    auto *fieldColumn = new QVBoxLayout(field);
    fieldColumn->setContentsMargins(0, 0, 0, 0);
    fieldColumn->setSpacing(2);
    m_code = new QLineEdit(field);
    m_code->setObjectName(QStringLiteral("code"));
    m_code->setPlaceholderText(QStringLiteral("Código"));
    m_code->setAccessibleName(QStringLiteral("Código"));
    m_code->setMaxLength(6);
    m_code->setInputMethodHints(Qt::ImhDigitsOnly);
    m_code->setMinimumHeight(44);
    fieldColumn->addWidget(m_code);
    m_codeCounter = new QLabel(QStringLiteral("0/6"), field);
    m_codeCounter->setAlignment(Qt::AlignRight);
    m_codeCounter->setFont(textStyle(TextStyle::bodySmall));
    fieldColumn->addWidget(m_codeCounter);
    connect(m_code, &QLineEdit::textChanged, this,
        [this](const QString &t) { m_codeCounter->setText(QStringLiteral("%1/6").arg(t.size())); });
    column->addWidget(field);

    m_resend = button(QStringLiteral("Reenviar código"), "text", step);
    m_resend->setObjectName(QStringLiteral("resendButton"));
    connect(m_resend, &QPushButton::clicked, this, &RegisterDialog::resend);
    column->addWidget(m_resend, 0, Qt::AlignLeft);
    return step;
}

void RegisterDialog::refresh()
{
    m_title->setText(m_verifying ? QStringLiteral("Confirma tu correo") : QStringLiteral("Crear cuenta"));
    m_steps->setCurrentIndex(m_verifying ? 1 : 0);
    m_codeText->setText(QStringLiteral("Escribe el código de 6 dígitos enviado a ") + m_email->text().trimmed()
        + QStringLiteral("."));
    m_confirm->setText(m_verifying ? QStringLiteral("Confirmar") : QStringLiteral("Crear cuenta"));
    m_confirm->setEnabled(!m_busy);
    m_cancel->setEnabled(!m_busy);
    m_resend->setEnabled(!m_busy);
    m_banner->setMessage(m_notice.value_or(QString()));
    m_noticeBox->setVisible(m_notice.has_value());
}

void RegisterDialog::run(std::function<QCoro::Task<>()> action, std::function<void()> onSuccess)
{
    m_busy = true;
    m_notice.reset();
    refresh();
    QPointer<RegisterDialog> self(this);
    launch(
        [self, action, onSuccess]() -> QCoro::Task<> {
            try {
                co_await action();
                if (self)
                    onSuccess();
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

void RegisterDialog::registerAccount()
{
    if (m_busy || !KivoTextField::validateAll(m_steps->widget(0)))
        return;
    if (!m_terms->isChecked()) {
        m_notice = QStringLiteral("Debes aceptar los términos y condiciones para continuar.");
        refresh();
        return;
    }
    auto api = m_container.read(authApiProvider);
    const QString name = m_name->text().trimmed();
    const QString email = m_email->text().trimmed();
    const QString password = m_password->text();
    run([api, name, email, password]() { return api->registerAccount(name, email, password); },
        [this] { m_verifying = true; });
}

void RegisterDialog::verify()
{
    if (m_busy)
        return;
    auto api = m_container.read(authApiProvider);
    const QString email = m_email->text().trimmed();
    const QString code = m_code->text().trimmed();
    run([api, code, email]() { return api->verifyEmail(code, email); }, [this] { emit finished(true); });
}

void RegisterDialog::resend()
{
    if (m_busy)
        return;
    auto api = m_container.read(authApiProvider);
    const QString email = m_email->text().trimmed();
    run([api, email]() { return api->resendCode(email); },
        [this] { m_notice = QStringLiteral("Te enviamos un código nuevo."); });
}

} // namespace kivo
