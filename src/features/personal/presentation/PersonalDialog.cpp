/*
 * Provides the shared base of the personal dialogs and a builder for their column of fields. A
 * subclass first fills a DialogFields, passes it to the PersonalDialog constructor, then calls
 * follow() on the fields that matter and refresh() once. From then on each edit asks the
 * subclass's canSave() whether the save button is enabled, and save() closes the dialog with the
 * subclass's result().
 */
#include "features/personal/presentation/PersonalDialog.h"

#include "core/theme/AppPalette.h"
#include "core/widgets/DialogParts.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/KivoTextField.h"
#include "core/widgets/MaterialIcons.h"
#include "features/personal/presentation/PersonalKit.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

namespace {

// The column of the fields: as wide as asked, as high as its fields.
class DialogBody : public QWidget
{
public:
    explicit DialogBody(int width) : m_width(width) { }
    // The width stays fixed whatever the fields prefer, while the height still comes from the
    // layout and grows with each field.
    QSize sizeHint() const override { return { m_width, QWidget::sizeHint().height() }; }

private:
    int m_width;
};

// The order is relied on: the PersonalDialog constructor takes the first button as cancel and the
// second as save.
QList<QWidget *> dialogActions()
{
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("kivoButton", QStringLiteral("text"));
    auto *save = new QPushButton(QStringLiteral("Guardar"));
    save->setObjectName(QStringLiteral("saveButton"));
    save->setProperty("kivoButton", QStringLiteral("filled"));
    save->setMinimumSize(120, 44);
    return { cancel, save };
}

QLabel *caption(const QString &text, QWidget *owner)
{
    return fieldCaption(text, owner);
}

} // namespace

DialogFields::DialogFields(int width) : m_body(new DialogBody(width)), m_column(new QVBoxLayout(m_body))
{
    m_column->setContentsMargins(0, 4, 0, 0);
    // No automatic spacing, so a counter sits right under its field; each add method appends its
    // own gap instead.
    m_column->setSpacing(0);
}

void DialogFields::addWidget(QWidget *widget)
{
    widget->setParent(m_body);
    m_column->addWidget(widget);
    m_column->addSpacing(12);
}

QLabel *DialogFields::addCounter(const QString &objectName)
{
    auto *count = caption(QString(), m_body);
    count->setObjectName(objectName);
    count->setAlignment(Qt::AlignRight);
    count->setFont(textStyle(TextStyle::bodySmall));
    m_column->addWidget(count);
    return count;
}

KivoTextField *DialogFields::addTextField(const QString &label, int max, const QString &objectName)
{
    auto *field = new KivoTextField(label, m_body);
    field->setObjectName(objectName);
    m_column->addWidget(field);
    // The counter is named after its field, so "titleField" gets "titleFieldCount".
    new TypedLimit(field->lineEdit(), max, addCounter(objectName + QStringLiteral("Count")));
    m_column->addSpacing(8);
    return field;
}

QPlainTextEdit *DialogFields::addTextArea(const QString &label, int max, int lines, const QString &objectName)
{
    m_column->addWidget(caption(label, m_body));
    m_column->addSpacing(4);
    auto *edit = new QPlainTextEdit(m_body);
    edit->setObjectName(objectName);
    // The same type as the text fields above it.
    edit->setFont(textStyle(TextStyle::bodyLarge));
    edit->setAccessibleName(label);
    // Otherwise Tab would type a tab character and keyboard users could not leave the field with
    // it.
    edit->setTabChangesFocus(true);
    // Must follow setFont(), since the height is measured from the current font. With 5 lines and
    // a line spacing of 20 pixels it is 5 * 20 + 26 = 126.
    edit->setFixedHeight(lines * edit->fontMetrics().lineSpacing() + 26);
    m_column->addWidget(edit);
    new TypedLimit(edit, max, addCounter(objectName + QStringLiteral("Count")));
    m_column->addSpacing(8);
    return edit;
}

QComboBox *DialogFields::addChoice(
    const QString &label, const QList<QPair<QString, QString>> &options, const QString &objectName)
{
    m_column->addWidget(caption(label, m_body));
    m_column->addSpacing(4);
    auto *box = new QComboBox(m_body);
    box->setObjectName(objectName);
    box->setAccessibleName(label);
    // The same type as the text fields beside it.
    box->setFont(textStyle(TextStyle::bodyLarge));
    // The text is what the user sees; the value is stored as item data and read back through
    // currentData().
    for (const auto &[text, value] : options)
        box->addItem(text, value);
    box->setCurrentIndex(0);
    m_column->addWidget(box);
    m_column->addSpacing(12);
    return box;
}

// The button gets no text here, so the caller has to set it, as EventDialog::refresh() does.
QPushButton *DialogFields::addPickButton(const QString &objectName)
{
    auto *button = new QPushButton(m_body);
    button->setObjectName(objectName);
    button->setProperty("kivoButton", QStringLiteral("outlined"));
    button->setIcon(MaterialIcons::icon(u"schedule", AppPalette::light().accent, 18));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_column->addWidget(button);
    m_column->addSpacing(12);
    return button;
}

// Does not call refresh() itself: during base construction a virtual call cannot reach the
// subclass's canSave(), so each subclass makes the first call at the end of its own constructor.
PersonalDialog::PersonalDialog(const QString &title, const DialogFields &fields, QWidget *parent)
    : FormDialog(title, fields.body(), dialogActions(), parent)
{
    m_cancel = qobject_cast<QPushButton *>(actions().at(0));
    m_save = qobject_cast<QPushButton *>(actions().at(1));
    // Closes without passing a result, which sets cancelling apart from saving.
    connect(m_cancel, &QPushButton::clicked, this, [this] { DialogHost::done(this); });
    connect(m_save, &QPushButton::clicked, this, &PersonalDialog::save);
}

void PersonalDialog::follow(KivoTextField *field)
{
    connect(field->lineEdit(), &QLineEdit::textChanged, this, [this] { refresh(); });
    // Return in a single-line field acts like the save button.
    connect(field->lineEdit(), &QLineEdit::returnPressed, this, &PersonalDialog::save);
}

// Return is not connected here, because in a text area it starts a new line.
void PersonalDialog::follow(QPlainTextEdit *edit)
{
    connect(edit, &QPlainTextEdit::textChanged, this, [this] { refresh(); });
}

void PersonalDialog::refresh()
{
    m_save->setEnabled(canSave());
}

void PersonalDialog::save()
{
    // Needed although the button is disabled when saving is not possible: Return arrives here
    // directly. It also lets result() rely on the conditions of canSave().
    if (!canSave())
        return;
    DialogHost::done(this, result());
}

} // namespace kivo
