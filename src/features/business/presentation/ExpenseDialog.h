/*
 * Declares the expense form on top of LedgerDialog, which supplies the buttons, the error text and
 * the saving state; this class adds its fields and the save() step.
 */
#pragma once

#include "core/state/ProviderContainer.h"
#include "features/business/presentation/LedgerDialog.h"

namespace kivo::ledger {

// "Registrar gasto": a category and an amount, and an optional description.
class ExpenseDialog : public LedgerDialog
{
    Q_OBJECT
public:
    explicit ExpenseDialog(ProviderContainer &container, QWidget *parent = nullptr);

    KivoTextField *categoryField() const { return m_category; }
    KivoTextField *descriptionField() const { return m_description; }
    KivoTextField *amountField() const { return m_amount; }

protected:
    void save() override;

private:
    // Held by reference until save() reads the service from it, so the container must outlive the
    // dialog.
    ProviderContainer &m_container;
    KivoTextField *m_category;
    KivoTextField *m_description;
    KivoTextField *m_amount;
};

} // namespace kivo::ledger
