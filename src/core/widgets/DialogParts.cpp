/*
 * Makes the widgets that record dialogs are put together from, giving them the object names, fonts
 * and sizes those dialogs share. Functions that take an owner parent their widget to it; the
 * buttons and dialogTitle() come back without a parent, so the caller has to pass them to
 * something that takes them, as FormDialog does with its title and actions. A form starts with
 * formColumn(), and addTitleField() then finds the owner through that column.
 */
#include "core/widgets/DialogParts.h"

#include "core/theme/AppPalette.h"
#include "core/widgets/KivoTextField.h"
#include "core/widgets/NoticeBanner.h"
#include "core/widgets/PlainLabel.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

QList<QWidget *> saveCancelActions()
{
    // The order counts: FormDialog lays actions out as given, and takes the first filled one as
    // the button that Enter presses, here "Guardar".
    auto *cancel = dialogButton(QStringLiteral("Cancelar"), "text", QStringLiteral("cancelButton"));
    auto *save = dialogButton(QStringLiteral("Guardar"), "filled", QStringLiteral("saveButton"));
    save->setMinimumSize(120, 44);
    return { cancel, save };
}

QPushButton *dialogButton(const QString &text, const char *kind, const QString &name)
{
    auto *b = new QPushButton(text);
    b->setObjectName(name);
    // FormDialog compares this property with "filled" to find its default action, so the kind does
    // more than set the look.
    b->setProperty("kivoButton", QString::fromLatin1(kind));
    return b;
}

QPushButton *dialogCloseButton()
{
    auto *close = dialogButton(QStringLiteral("Cerrar"), "filled", QStringLiteral("closeButton"));
    close->setMinimumSize(100, 44);
    return close;
}

PlainLabel *dialogTitle(const QString &text)
{
    auto *title = new PlainLabel(text, PlainLabel::Lines::wrap);
    // The dialog frame gives its own title label's font to this one too.
    title->setObjectName(QStringLiteral("kivoDialogTitle"));
    return title;
}

namespace {

// Muted in the theme of wherever it shows: forms are made before they have a window, and a colour
// read then would be the light theme's inside a dark panel.
class MutedCaption : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void showEvent(QShowEvent *event) override
    {
        restyle();
        QLabel::showEvent(event);
    }
    void changeEvent(QEvent *event) override
    {
        QLabel::changeEvent(event);
        // A hidden label is skipped because showEvent() reads the colour again anyway.
        if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) && isVisible())
            restyle();
    }

private:
    void restyle()
    {
        // Setting a style sheet can itself bring a PaletteChange, which leads back here; the
        // comparison ends that round.
        const QString sheet = QStringLiteral("color: %1;").arg(AppPalette::of(this).mutedText.name());
        if (styleSheet() != sheet)
            setStyleSheet(sheet);
    }
};

} // namespace

QLabel *mutedLabel(const QString &text, QWidget *owner, TextStyle style)
{
    auto *l = new MutedCaption(text, owner);
    // Muted from the start too, for a label never shown (and the first paint).
    l->setStyleSheet(QStringLiteral("color: %1;").arg(AppPalette::of(owner).mutedText.name()));
    l->setTextFormat(Qt::PlainText);
    l->setFont(textStyle(style));
    return l;
}

QLabel *fieldCaption(const QString &text, QWidget *owner, TextStyle style)
{
    // Other styles get an ordinary label in the inherited text colour.
    if (style == TextStyle::labelMedium)
        return mutedLabel(text, owner, style);
    auto *l = new QLabel(text, owner);
    l->setTextFormat(Qt::PlainText);
    l->setFont(textStyle(style));
    return l;
}

QLabel *fieldCounter(QWidget *owner)
{
    // Made with the default style to get the muted colour, then given the smaller font. Asking
    // fieldCaption() for bodySmall directly would return a label that is not muted.
    auto *l = fieldCaption(QString(), owner);
    l->setAlignment(Qt::AlignRight);
    l->setFont(textStyle(TextStyle::bodySmall));
    return l;
}

QVBoxLayout *formColumn(QWidget *content)
{
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(0);
    return column;
}

TitleField addTitleField(QVBoxLayout *column, const QString &label, int max, const QString &blankMessage)
{
    // Null until the column is installed on a widget, which formColumn() does at once.
    QWidget *owner = column->parentWidget();
    auto *field = new KivoTextField(label, owner);
    field->setObjectName(QStringLiteral("titleField"));
    field->lineEdit()->setMaxLength(max);
    // The message is captured by value because the check outlives this call. "   " gives the
    // message and " a " passes; trimming is for the check alone.
    field->setValidator([blankMessage](const QString &text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return blankMessage;
        return std::nullopt;
    });
    column->addWidget(field);
    QLabel *counter = fieldCounter(owner);
    column->addWidget(counter);
    column->addSpacing(8);
    return { field, counter };
}

QPlainTextEdit *descriptionField(QWidget *owner, const QString &placeholder)
{
    auto *edit = new QPlainTextEdit(owner);
    edit->setObjectName(QStringLiteral("descriptionField"));
    edit->setPlaceholderText(placeholder);
    // Otherwise Tab would type a tab character and keep the focus here.
    edit->setTabChangesFocus(true);
    return edit;
}

NoticeBanner *formBanner(QWidget *owner)
{
    auto *banner = new NoticeBanner(QString(), owner);
    banner->setObjectName(QStringLiteral("formBanner"));
    banner->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return banner;
}

} // namespace kivo
