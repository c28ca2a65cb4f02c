#pragma once

#include "features/business/domain/Product.h"
#include "features/business/presentation/ListScreen.h"

#include <optional>

namespace kivo {

// "Productos e inventario": the catalogue with its stock; a tap edits a product, "Nuevo producto"
// adds one, the bin archives one.
class ProductsScreen : public ledger::RecordScreen<Product>
{
    Q_OBJECT
public:
    explicit ProductsScreen(ProviderContainer &container, QWidget *parent = nullptr);

private:
    ledger::Row rowOf(const Product &p) override;
    void edit(std::optional<Product> product);
};

} // namespace kivo
