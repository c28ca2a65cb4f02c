/*
 * Asks for the account's password and deletes the personal account once the user confirms. refresh
 * is both the handler of text changes and the callback given to BusySubmit, so the delete button
 * and the error line are worked out in one place from the password and the submission state. A
 * finished deletion closes the dialog through DialogHost, while a failure is shown under the
 * field.
 */
#include "features/auth/presentation/DeleteAccountDialog.h"

#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/KivoTextField.h"
#include "core/widgets/PlainLabel.h"
#include "features/auth/application/AuthController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

// The business items go into the middle of the sentence. The inserted piece starts with a comma
// and the last piece with a space, so the list reads "rutinas, ventas, gastos, productos y
// conversaciones" with them and "rutinas y conversaciones" without them.
QString DeleteAccountDialog::warningText(bool includesBusiness)
{
    return QStringLiteral("Se borrarán para siempre tu espacio personal y todo lo que contiene: tareas, "
                          "recordatorios, notas, hábitos, metas, rutinas")
        + (includesBusiness ? QStringLiteral(", ventas, gastos, productos") : QString())
        + QStringLiteral(
            " y conversaciones. No se puede deshacer. Si lo tienes enlazado, tu cuenta de empresa "
            "no se borra.");
}

DeleteAccountDialog::DeleteAccountDialog(ProviderContainer &container, bool includesBusiness, QWidget *parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("deleteAccountDialog"));
    // sizeHint works out the height for this width, so the width has to be settled before the
    // dialog is measured.
    setFixedWidth(400);
    const AppPalette colors = AppPalette::of(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(0);
    auto *title = new QLabel(QStringLiteral("Eliminar mi cuenta"), this);
    title->setTextFormat(Qt::PlainText);
    title->setFont(textStyle(TextStyle::headlineSmall));
    column->addWidget(title);
    column->addSpacing(16);
    auto *warning = new QLabel(warningText(includesBusiness), this);
    warning->setObjectName(QStringLiteral("warning"));
    warning->setTextFormat(Qt::PlainText);
    warning->setWordWrap(true);
    column->addWidget(warning);
    column->addSpacing(12);
    m_password = new KivoTextField(
        KivoTextField::Plain { QStringLiteral("Tu contraseña"), true, QString(), true }, this);
    m_password->setObjectName(QStringLiteral("password"));
    // Asks on-screen keyboards not to suggest words from the password or store it in their
    // dictionaries.
    m_password->lineEdit()->setInputMethodHints(
        Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    // refresh reads m_submit, which is assigned only at the end of this constructor, so the
    // password text must not be changed before that.
    connect(m_password->lineEdit(), &QLineEdit::textChanged, this, &DeleteAccountDialog::refresh);
    column->addWidget(m_password);
    m_errorLabel = new PlainLabel(PlainLabel::Lines::wrap, this);
    m_errorLabel->setObjectName(QStringLiteral("error"));
    m_errorLabel->setStyleSheet(QStringLiteral("color: %1;").arg(colors.danger.name()));
    m_errorLabel->setContentsMargins(0, 8, 0, 0);
    column->addWidget(m_errorLabel);
    column->addSpacing(20);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch();
    m_cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setProperty("kivoButton", QStringLiteral("text"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { DialogHost::done(this); });
    actions->addWidget(m_cancel);
    m_delete = new QPushButton(QStringLiteral("Eliminar para siempre"), this);
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    m_delete->setProperty("kivoButton", QStringLiteral("filled"));
    // The plain QPushButton rule applies in every state, so the disabled look needs its own rule;
    // without it a disabled button would keep the danger colour and seem usable.
    m_delete->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                           "border-radius: 20px; padding: 10px 20px; } "
                                           "QPushButton:disabled { background: %2; color: %3; }")
                                .arg(colors.danger.name(), colors.border.name(), colors.mutedText.name()));
    m_delete->setMaximumHeight(44);
    connect(m_delete, &QPushButton::clicked, this, &DeleteAccountDialog::remove);
    actions->addWidget(m_delete);
    column->addLayout(actions);
    // Has to come after both buttons, which it is given, and before the first refresh, which reads
    // it. That refresh also disables the delete button while the password is still empty.
    m_submit = new BusySubmit(this, { m_cancel, m_delete }, [this] { refresh(); });
    refresh();
}

QSize DeleteAccountDialog::sizeHint() const
{
    // The warning wraps: the height follows the fixed width.
    return { width(), layout()->heightForWidth(width()) };
}

// The focus is set whenever the dialog is shown, so typing can start at once in the password
// field.
void DeleteAccountDialog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_password->lineEdit()->setFocus();
}

// Fills only a rounded shape with a radius of 28, so the corners outside it are left unpainted.
void DeleteAccountDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 28, 28);
    p.fillPath(path, AppPalette::of(this).surface);
}

void DeleteAccountDialog::refresh()
{
    // Deleting needs both a password and no running submission. Clearing the field disables the
    // button again, because each text change ends up here.
    m_delete->setEnabled(!isBusy() && !m_password->text().isEmpty());
    m_errorLabel->setText(m_submit->failure().value_or(QString()));
    m_errorLabel->setVisible(m_submit->failure().has_value());
}

void DeleteAccountDialog::remove()
{
    // Keeps an empty password from being sent, whatever state the button is in.
    if (m_password->text().isEmpty())
        return;
    auto controller = m_container.notifier(authControllerProvider);
    const QString password = m_password->text();
    // The first closure holds copies of the controller and the password and does not refer to the
    // dialog. The second one does, and closes it without a value once the deletion is through.
    m_submit->submit([controller, password] { return controller->deletePersonalAccount(password); },
        [this] { DialogHost::done(this); });
}

} // namespace kivo
