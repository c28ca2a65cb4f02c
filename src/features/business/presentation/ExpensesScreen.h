#pragma once

#include "features/business/domain/Expense.h"
#include "features/business/presentation/ListScreen.h"

namespace kivo {

// "Gastos": the month's expenses; "Registrar gasto" opens the expense dialog.
class ExpensesScreen : public ledger::RecordScreen<Expense>
{
    Q_OBJECT
public:
    explicit ExpensesScreen(ProviderContainer &container, QWidget *parent = nullptr);

private:
    ledger::Row rowOf(const Expense &e) override;
    void add();
};

} // namespace kivo
