#pragma once

#include "core/kit/BusySubmit.h"
#include "core/widgets/FormDialog.h"

#include <optional>

class QPushButton;

namespace kivo {
class KivoTextField;
class PlainLabel;
} // namespace kivo

namespace kivo::ledger {

// The frame of the three ledger dialogs: the fields, under them the error text in the danger
// colour, and "Cancelar" (closes with false) and "Guardar". A save is idle, saving or done: while it
// saves both buttons wait and neither Escape nor a tap beside the dialog closes it, so a change that
// reaches the service is never lost from sight; the fields stay editable. Success closes with true;
// a failure brings it back to idle with the service's message, or "Revisa los datos e inténtalo de
// nuevo." for any other failure, and keeps what was typed.
class LedgerDialog : public FormDialog
{
    Q_OBJECT
public:
    bool isSaving() const { return m_submit->isBusy(); }
    // The error text shown under the fields, if any.
    const std::optional<QString> &errorText() const { return m_error; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    PlainLabel *errorLabel() const { return m_errorLabel; }

protected:
    LedgerDialog(const QString &title, QWidget *fields, QWidget *parent);

    // The fields' own checks and the request: either fail() or send().
    virtual void save() = 0;
    // A check failed: nothing is sent and the text replaces the one shown.
    void fail(const QString &text);
    void send(BusySubmit::Action action);
    // Enter in the field saves, as the button does.
    void savesOnEnter(KivoTextField *field);

    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void recolour();

    QPushButton *m_cancel;
    QPushButton *m_save;
    PlainLabel *m_errorLabel;
    BusySubmit *m_submit;
    std::optional<QString> m_error;
};

} // namespace kivo::ledger
