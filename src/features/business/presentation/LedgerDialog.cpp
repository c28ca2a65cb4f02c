/*
 * Frames a set of fields as a dialog and carries a save through it. The save button or Enter calls
 * the subclass's save(), which shows a text with fail() or hands a request to m_submit with
 * send(). The callback of m_submit turns its state into m_error, and refresh() copies that to the
 * label. While isSaving() holds, a second save, Escape and presses on the parent widget are held
 * off.
 */
#include "features/business/presentation/LedgerDialog.h"

#include "core/theme/AppPalette.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/KivoTextField.h"
#include "core/widgets/PlainLabel.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo::ledger {

namespace {

// The fields and the error text under them; about 400 wide in the alert shape.
class Body : public QWidget
{
public:
    explicit Body(QWidget *fields)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 4, 0, 0);
        column->setSpacing(12);
        column->addWidget(fields);
        auto *error = new PlainLabel(PlainLabel::Lines::wrap, this);
        error->setObjectName(QStringLiteral("dialogError"));
        // Hidden until there is a text, so the layout leaves no gap for it under the fields.
        error->hide();
        column->addWidget(error);
    }
    QSize sizeHint() const override { return { 400, QWidget::sizeHint().height() }; }
};

QPushButton *button(const QString &text, const char *kind, const char *name)
{
    auto *b = new QPushButton(text);
    b->setObjectName(QString::fromLatin1(name));
    b->setProperty("kivoButton", QString::fromLatin1(kind));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

// The casts and indexes rely on the order of the button list: cancel first, save second.
LedgerDialog::LedgerDialog(const QString &title, QWidget *fields, QWidget *parent)
    : FormDialog(title, new Body(fields),
          { button(QStringLiteral("Cancelar"), "text", "cancelButton"),
              button(QStringLiteral("Guardar"), "filled", "saveButton") },
          parent)
    , m_cancel(static_cast<QPushButton *>(actions().at(0)))
    , m_save(static_cast<QPushButton *>(actions().at(1)))
    , m_errorLabel(content()->findChild<PlainLabel *>(QStringLiteral("dialogError")))
{
    connect(m_cancel, &QPushButton::clicked, this, [this] { DialogHost::done(this, false); });
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (!isSaving())
            save();
    });
    // Going busy clears the old error and a failure sets a new one. In any other state m_error
    // stays as it is.
    m_submit = new BusySubmit(this, { m_cancel, m_save }, [this] {
        if (m_submit->isBusy())
            m_error.reset();
        else if (m_submit->failure())
            m_error = m_submit->failure();
        refresh();
    });
    recolour();
}

void LedgerDialog::fail(const QString &text)
{
    m_error = text;
    refresh();
}

void LedgerDialog::send(BusySubmit::Action action)
{
    m_submit->submit(std::move(action), [this] { DialogHost::done(this, true); });
}

void LedgerDialog::savesOnEnter(KivoTextField *field)
{
    connect(field->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        // The fields stay editable during a save, so Enter could start a second one without this
        // check.
        if (!isSaving())
            save();
    });
}

void LedgerDialog::refresh()
{
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
}

void LedgerDialog::recolour()
{
    // Styles the label, not the dialog, so the style change it causes does not come back to this
    // changeEvent().
    m_errorLabel->setStyleSheet(QStringLiteral("color: %1;").arg(AppPalette::of(this).danger.name()));
}

void LedgerDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        recolour();
    FormDialog::changeEvent(event);
}

void LedgerDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && isSaving()) {
        // Accepting the key keeps Escape from travelling on to the parent widget.
        event->accept();
        return;
    }
    FormDialog::keyPressEvent(event);
}

void LedgerDialog::showEvent(QShowEvent *event)
{
    // The parent is looked up at each showing, as it may be set after construction. Installing the
    // same filter again does not double it, because Qt keeps one entry per filter object.
    FormDialog::showEvent(event);
    // The layer around the dialog closes it on a tap beside it: not while a save is on its way.
    if (parentWidget())
        parentWidget()->installEventFilter(this);
}

bool LedgerDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::MouseButtonPress && isSaving())
        return true;
    return FormDialog::eventFilter(watched, event);
}

} // namespace kivo::ledger
