#pragma once

#include "core/widgets/FormDialog.h"

#include <QPair>
#include <QVariant>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kivo {

class KivoTextField;

// The fields of a personal dialog, built before the dialog that frames them.
class DialogFields
{
public:
    explicit DialogFields(int width);

    QWidget *body() const { return m_body; }
    QVBoxLayout *column() const { return m_column; }
    // A text field counted as typed, with its "n/max" under it.
    KivoTextField *addTextField(const QString &label, int max, const QString &objectName);
    QPlainTextEdit *addTextArea(const QString &label, int max, int lines, const QString &objectName);
    QComboBox *addChoice(const QString &label, const QList<QPair<QString, QString>> &options, const QString &objectName);
    // An outlined button with the schedule icon.
    QPushButton *addPickButton(const QString &objectName);
    void addWidget(QWidget *widget);

private:
    QLabel *addCounter(const QString &objectName);
    QWidget *m_body;
    QVBoxLayout *m_column;
};

// The frame of the personal dialogs: the fields, "Cancelar" (closes with nothing) and the filled
// "Guardar", whose state follows refresh(); a save closes the dialog with result().
class PersonalDialog : public FormDialog
{
    Q_OBJECT
public:
    PersonalDialog(const QString &title, const DialogFields &fields, QWidget *parent = nullptr);

    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *saveButton() const { return m_save; }

protected:
    // Whether "Guardar" may be pressed now, and what the dialog closes with.
    virtual bool canSave() const = 0;
    virtual QVariant result() const = 0;
    // Follows the fields: "Guardar" and the labels that depend on them.
    virtual void refresh();

    // Every edit of the field refreshes the dialog; Enter in a line saves.
    void follow(KivoTextField *field);
    void follow(QPlainTextEdit *edit);
    void save();

private:
    QPushButton *m_cancel;
    QPushButton *m_save;
};

} // namespace kivo
