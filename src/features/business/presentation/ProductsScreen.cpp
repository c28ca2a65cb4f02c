/*
 * Turns each product into a list row and connects the add button, row taps and bins to the shared
 * dialog and remove handling. It changes no list itself: the refresh after a save or an archive
 * brings new records, which are drawn through rowOf.
 */
#include "features/business/presentation/ProductsScreen.h"

#include "features/business/domain/Money.h"
#include "features/business/presentation/ProductDialog.h"

namespace kivo {

ProductsScreen::ProductsScreen(ProviderContainer &container, QWidget *parent)
    : RecordScreen(container, QStringLiteral("ProductsScreen"),
          { QStringLiteral("Productos e inventario"), QStringLiteral("Toca un producto para editarlo."),
              QStringLiteral("Nuevo producto"), MascotExpression::document,
              QStringLiteral("Aún no tienes productos. Añade el primero para llevar tu stock.") },
          productsProvider, parent)
{
    connect(page(), &ledger::Page::addRequested, this, [this] { edit(std::nullopt); });
    // Has to wait for this constructor: rowOf is pure virtual in the base and could not be called
    // from there.
    start(productsProvider);
}

ledger::Row ProductsScreen::rowOf(const Product &p)
{
    ledger::Row row;
    row.title = p.name;
    // The flag comes with the record and is not worked out here: 3 left gives "Stock bajo: quedan
    // 3" or "Stock: 3".
    row.subtitle = (p.lowStock ? QStringLiteral("Stock bajo: quedan ") : QStringLiteral("Stock: ")) + QString::number(p.stock);
    row.warn = p.lowStock;
    row.amount = formatMoney(p.unitPrice);
    row.removeTooltip = QStringLiteral("Archivar producto");
    row.busy = isRemoving(p.id);
    // The id is copied because p is a reference that the row's action may outlive.
    row.onRemove = [this, id = p.id] {
        removeRecord(id, [](BusinessApi &api, QString product) { return api.archiveProduct(std::move(product)); });
    };
    row.onTap = [this, p] { edit(p); };
    return row;
}

void ProductsScreen::edit(std::optional<Product> product)
{
    openDialog([product = std::move(product)](ProviderContainer &container) -> QCoro::Task<QWidget *> {
        // Made without a parent; openDialog shows it or deletes it if the screen has gone.
        co_return new ledger::ProductDialog(container, product);
    });
}

} // namespace kivo
