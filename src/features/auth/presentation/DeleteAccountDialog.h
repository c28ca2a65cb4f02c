/*
 * Declares a dialog that takes a password and reports a running or failed deletion through isBusy
 * and error, which both forward to one BusySubmit.
 */
#pragma once

#include "core/kit/BusySubmit.h"
#include "core/state/ProviderContainer.h"

#include <QVariant>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace kivo {

class KivoTextField;

// Confirms the deletion of the personal account with its password. Closes without a result.
class DeleteAccountDialog : public QWidget
{
    Q_OBJECT
public:
    DeleteAccountDialog(ProviderContainer &container, bool includesBusiness, QWidget *parent = nullptr);

    static QString warningText(bool includesBusiness);
    bool isBusy() const { return m_submit->isBusy(); }
    std::optional<QString> error() const { return m_submit->failure(); }

    QSize sizeHint() const override;
    // Equal to the size hint, so a layout that respects it cannot cut off the wrapped warning.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void remove();

    // Held by reference, so the container has to outlive the dialog.
    ProviderContainer &m_container;
    KivoTextField *m_password;
    QLabel *m_errorLabel;
    QPushButton *m_cancel;
    QPushButton *m_delete;
    // Assigned at the end of the constructor; isBusy, error and refresh rely on it being set.
    BusySubmit *m_submit = nullptr;
};

} // namespace kivo
