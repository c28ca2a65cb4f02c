#pragma once

#include "core/state/ProviderContainer.h"
#include "features/business/domain/Product.h"
#include "features/business/presentation/LedgerDialog.h"

#include <optional>
#include <vector>

class QComboBox;

namespace kivo::ledger {

// "Registrar venta". With products to choose from it starts on "Otro (sin producto)"; choosing one
// makes the description optional and lets the amount stay empty (the service then takes the
// product's price times the quantity).
class SaleDialog : public LedgerDialog
{
    Q_OBJECT
public:
    SaleDialog(ProviderContainer &container, std::vector<Product> products, QWidget *parent = nullptr);

    // The product field, or nullptr when there were no products.
    QComboBox *productField() const { return m_product; }
    KivoTextField *descriptionField() const { return m_description; }
    KivoTextField *quantityField() const { return m_quantity; }
    KivoTextField *amountField() const { return m_amount; }
    const Product *chosenProduct() const;

protected:
    void save() override;

private:
    struct Fields;
    SaleDialog(ProviderContainer &container, std::vector<Product> products, Fields fields, QWidget *parent);
    static Fields build(const std::vector<Product> &products);
    void relabel();

    ProviderContainer &m_container;
    std::vector<Product> m_products;
    QComboBox *m_product;
    KivoTextField *m_description;
    KivoTextField *m_quantity;
    KivoTextField *m_amount;
};

} // namespace kivo::ledger
