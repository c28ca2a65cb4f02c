/*
 * Shows the month's sales as rows and lets the user add or delete one. The base screen gets its
 * texts and salesProvider, and turns each Sale into a Row through rowOf. Adding waits for the
 * product catalogue before the dialog is made, since the dialog takes its list at construction.
 */
#include "features/business/presentation/SalesScreen.h"

#include "features/business/domain/Money.h"
#include "features/business/presentation/LedgerActions.h"
#include "features/business/presentation/SaleDialog.h"

namespace kivo {

SalesScreen::SalesScreen(ProviderContainer &container, QWidget *parent)
    : RecordScreen(container, QStringLiteral("SalesScreen"),
          { QStringLiteral("Ventas"), QStringLiteral("Registradas este mes."), QStringLiteral("Registrar venta"),
              MascotExpression::sales, QStringLiteral("No hay ventas registradas este mes.") },
          salesProvider, parent)
{
    connect(page(), &ledger::Page::addRequested, this, &SalesScreen::add);
    start(salesProvider);
}

ledger::Row SalesScreen::rowOf(const Sale &s)
{
    ledger::Row row;
    row.title = s.description;
    row.subtitle = ledger::day(s.soldOn) + QStringLiteral(" · ") + QString::number(s.quantity) + QStringLiteral(" u.");
    row.amount = formatMoney(s.amount);
    row.removeTooltip = QStringLiteral("Eliminar venta");
    row.busy = isRemoving(s.id);
    // The id is copied because s is only a reference, and the row's callback can run after it is
    // gone.
    row.onRemove = [this, id = s.id] {
        removeRecord(id, [](BusinessApi &api, QString sale) { return api.deleteSale(std::move(sale)); });
    };
    return row;
}

void SalesScreen::add()
{
    // Captures nothing: a coroutine lambda's captures live in the closure, which may be gone when
    // it resumes after co_await.
    openDialog([](ProviderContainer &container) -> QCoro::Task<QWidget *> {
        const auto products = co_await ledger::settled(container, productsProvider);
        // A catalogue that failed to load counts as empty: the sale is typed in by hand.
        std::vector<Product> list = products.hasValue() ? products.value() : std::vector<Product>();
        co_return new ledger::SaleDialog(container, std::move(list));
    });
}

} // namespace kivo
