/*
 * Declares the form dialog that adds or edits one product, keeping just the product's id and
 * pointers to its fields.
 */
#pragma once

#include "core/state/ProviderContainer.h"
#include "features/business/domain/Product.h"
#include "features/business/presentation/LedgerDialog.h"

#include <optional>

namespace kivo::ledger {

// "Nuevo producto", or "Editar producto" for one of the catalogue (sent back whole with PUT).
class ProductDialog : public LedgerDialog
{
    Q_OBJECT
public:
    ProductDialog(ProviderContainer &container, std::optional<Product> product, QWidget *parent = nullptr);

    KivoTextField *nameField() const { return m_name; }
    KivoTextField *priceField() const { return m_price; }
    KivoTextField *stockField() const { return m_stock; }
    KivoTextField *thresholdField() const { return m_threshold; }

protected:
    void save() override;

private:
    // Held by reference, so the container must outlive the dialog.
    ProviderContainer &m_container;
    // Empty for a new product.
    std::optional<QString> m_productId;
    // The four fields live in the dialog's content; these pointers do not own them.
    KivoTextField *m_name;
    KivoTextField *m_price;
    KivoTextField *m_stock;
    KivoTextField *m_threshold;
};

} // namespace kivo::ledger
