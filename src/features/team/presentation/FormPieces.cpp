/*
 * Supplies the fields, notice and buttons from which the forms are put together. Validators return
 * a message for bad text and nullopt for good text, and they trim only their own copy, so callers
 * must trim again when they read a field.
 */
#include "features/team/presentation/FormPieces.h"

#include "core/widgets/KivoTextField.h"
#include "core/widgets/NoticeBanner.h"

#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace kivo {

namespace {

const QRegularExpression usernamePattern(QStringLiteral("^[A-Za-z0-9._-]{3,50}$"));
const QRegularExpression emailPattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));

} // namespace

// Asks the layout for its height at m_width, since wrapped text grows taller as it narrows.
// Without such a layout the plain hint's height is used.
QSize FormBody::sizeHint() const
{
    const int h = layout() && layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(m_width)
                                                           : QWidget::sizeHint().height();
    return { m_width, h };
}

KivoTextField *makeUsernameField(const QString &label, const QString &message, QWidget *parent)
{
    auto *field = new KivoTextField(label, parent);
    field->lineEdit()->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    // The message is captured by value because the validator outlives this call.
    field->setValidator([message](const QString &t) -> std::optional<QString> {
        if (!usernamePattern.match(t.trimmed()).hasMatch())
            return message;
        return std::nullopt;
    });
    return field;
}

KivoTextField *makeOptionalEmailField(const QString &label, const QString &message, QWidget *parent)
{
    auto *field = new KivoTextField(label, parent);
    field->setKeyboardType(KivoTextField::KeyboardType::email);
    field->setValidator([message](const QString &t) -> std::optional<QString> {
        const QString e = t.trimmed();
        if (!e.isEmpty() && !emailPattern.match(e).hasMatch())
            return message;
        return std::nullopt;
    });
    return field;
}

// The result only points to the widgets; their Qt parents own them. The box is not hidden here, so
// the caller should call show() with nullopt once, as MemberFormDialog does through refresh().
FormNotice FormNotice::addTo(QVBoxLayout *column, QWidget *parent)
{
    FormNotice n;
    n.m_box = new QWidget(parent);
    auto *boxColumn = new QVBoxLayout(n.m_box);
    boxColumn->setContentsMargins(0, 0, 0, 0);
    n.m_banner = new NoticeBanner(QString(), n.m_box);
    // As tall as its wrapped lines (the banner caps itself at one line's height otherwise).
    n.m_banner->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    n.m_banner->setObjectName(QStringLiteral("notice"));
    boxColumn->addWidget(n.m_banner);
    column->addWidget(n.m_box);
    return n;
}

// Needs a notice made by addTo(), as a default one has null pointers. Hiding the whole box takes
// the banner with it.
void FormNotice::show(const std::optional<QString> &failure)
{
    m_banner->setMessage(failure.value_or(QString()));
    m_box->setVisible(failure.has_value());
}

// Both buttons are made without a parent, so the caller must hand them to one. Cancel comes first
// in the pair.
std::pair<QPushButton *, QPushButton *> formButtons(const QString &action, const QString &actionName)
{
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("kivoButton", QStringLiteral("text"));
    auto *primary = new QPushButton(action);
    primary->setObjectName(actionName);
    primary->setProperty("kivoButton", QStringLiteral("filled"));
    primary->setMinimumSize(120, 44);
    return { cancel, primary };
}

} // namespace kivo
