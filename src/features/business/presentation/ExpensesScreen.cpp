/*
 * Lists the month's expenses by turning each record into a ledger row and wiring adding and
 * removing to the base screen. The page's add request opens the dialog, while a row's remove
 * action goes through removeRecord() with the record's id.
 */
#include "features/business/presentation/ExpensesScreen.h"

#include "features/business/domain/Money.h"
#include "features/business/presentation/ExpenseDialog.h"
#include "features/business/presentation/LedgerActions.h"

namespace kivo {

ExpensesScreen::ExpensesScreen(ProviderContainer &container, QWidget *parent)
    : RecordScreen(container, QStringLiteral("ExpensesScreen"),
          { QStringLiteral("Gastos"), QStringLiteral("Registrados este mes."), QStringLiteral("Registrar gasto"),
              MascotExpression::report, QStringLiteral("No hay gastos registrados este mes.") },
          expensesProvider, parent)
{
    connect(page(), &ledger::Page::addRequested, this, &ExpensesScreen::add);
    // Called once the base is built: a virtual call to rowOf() from the base constructor would not
    // reach this class.
    start(expensesProvider);
}

ledger::Row ExpensesScreen::rowOf(const Expense &e)
{
    ledger::Row row;
    row.title = e.category;
    row.subtitle = ledger::day(e.spentOn);
    // With a description the line reads "5/3/2026 · Taxi"; without one, just "5/3/2026".
    if (!e.description.isEmpty())
        row.subtitle += QStringLiteral(" · ") + e.description;
    row.amount = formatMoney(e.amount);
    row.removeTooltip = QStringLiteral("Eliminar gasto");
    row.busy = isRemoving(e.id);
    // Copies the id because e is only a reference and the action runs later, on a tap.
    row.onRemove = [this, id = e.id] {
        removeRecord(id, [](BusinessApi &api, QString expense) { return api.deleteExpense(std::move(expense)); });
    };
    return row;
}

void ExpensesScreen::add()
{
    openDialog([](ProviderContainer &container) -> QCoro::Task<QWidget *> {
        co_return new ledger::ExpenseDialog(container);
    });
}

} // namespace kivo
