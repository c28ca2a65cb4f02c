/*
 * Stacks an optional caption, a line edit with up to two icon actions, and a message label.
 * validate runs the owner's rule on the current text and passes the outcome to setError, which
 * keeps the stored message, the label and the kivoError property in step. setObscured does the
 * same for the echo mode and the eye button. Colours are applied in paintIcons, which runs again
 * when the palette or the style changes.
 */
#include "features/auth/presentation/FieldBox.h"

#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/MaterialIcons.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kivo {

// The options are moved into m_options, so everything after that reads the member and not the
// emptied parameter. m_options is declared before m_obscured in the class, which is what makes it
// valid to read here.
FieldBox::FieldBox(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_edit(new QLineEdit(this))
    , m_errorLabel(new QLabel(this))
    , m_obscured(m_options.hidden)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    if (m_options.caption) {
        m_caption = new QLabel(m_options.label, this);
        m_caption->setTextFormat(Qt::PlainText);
        m_caption->setFont(textStyle(TextStyle::labelMedium));
        layout->addWidget(m_caption);
    } else {
        m_edit->setPlaceholderText(m_options.label);
    }
    // Set in both cases, so assistive tools get the label whether it is shown as a caption or as a
    // placeholder.
    m_edit->setAccessibleName(m_options.label);
    m_edit->setMinimumHeight(40);
    layout->addWidget(m_edit);
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setFont(textStyle(TextStyle::bodySmall));
    m_errorLabel->setObjectName(QStringLiteral("fieldError"));
    m_errorLabel->hide();
    layout->addWidget(m_errorLabel);

    if (!m_options.leadingIcon.isEmpty())
        m_leading = m_edit->addAction(QIcon(), QLineEdit::LeadingPosition);
    // Asking for the reveal button has no effect unless the text is hidden. Both actions start
    // with an empty icon, which paintIcons fills in at the end of the constructor.
    if (m_options.hidden && m_options.revealButton) {
        m_reveal = m_edit->addAction(QIcon(), QLineEdit::TrailingPosition);
        connect(m_reveal, &QAction::triggered, this, [this] { setObscured(!m_obscured); });
    }
    // Set directly because setObscured returns early when the value has not changed, and
    // m_obscured already holds its first value.
    m_edit->setEchoMode(m_obscured ? QLineEdit::Password : QLineEdit::Normal);
    if (m_options.hidden)
        m_edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    paintIcons();
}

QString FieldBox::text() const
{
    return m_edit->text();
}

void FieldBox::setText(const QString &text)
{
    m_edit->setText(text);
}

bool FieldBox::validate()
{
    // Without a rule the result is no message, so the field passes and an earlier error is
    // cleared.
    setError(m_rule ? m_rule(m_edit->text()) : std::nullopt);
    return !m_error;
}

void FieldBox::setError(std::optional<QString> message)
{
    m_error = std::move(message);
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
    m_edit->setProperty("kivoError", m_error.has_value());
}

void FieldBox::setObscured(bool obscured)
{
    if (obscured == m_obscured)
        return;
    m_obscured = obscured;
    m_edit->setEchoMode(m_obscured ? QLineEdit::Password : QLineEdit::Normal);
    paintIcons();
    emit obscuredChanged(m_obscured);
}

void FieldBox::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // paintIcons puts its style sheets on the child labels and not on this widget, so it does not
    // set off another style change here.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        paintIcons();
}

void FieldBox::paintIcons()
{
    const AppPalette colors = AppPalette::of(this);
    m_errorLabel->setStyleSheet(QStringLiteral("color: %1;").arg(colors.danger.name()));
    if (m_caption)
        m_caption->setStyleSheet(QStringLiteral("color: %1;").arg(colors.mutedText.name()));
    if (m_leading)
        m_leading->setIcon(MaterialIcons::icon(m_options.leadingIcon, colors.mutedText, 18));
    if (m_reveal) {
        // The icon and the tooltip name what a click will do, not the present state: hidden text
        // gets the open eye and "Mostrar contraseña".
        m_reveal->setIcon(
            MaterialIcons::icon(m_obscured ? u"visibility" : u"visibility_off", colors.mutedText, 20));
        m_reveal->setToolTip(
            m_obscured ? QStringLiteral("Mostrar contraseña") : QStringLiteral("Ocultar contraseña"));
        m_reveal->setText(m_reveal->toolTip());
    }
}

} // namespace kivo
