#pragma once

#include "core/kit/ContainerLink.h"
#include "features/business/domain/Product.h"

#include <QSet>
#include <QWidget>

#include <optional>

namespace kivo {

namespace ledger {
class Page;
}

// "Productos e inventario": the catalogue with its stock; a tap edits a product, "Nuevo producto"
// adds one, the bin archives one.
class ProductsScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ProductsScreen(ProviderContainer &container, QWidget *parent = nullptr);

    ledger::Page *page() const { return m_page; }

private:
    void follow(const AsyncValue<std::vector<Product>> &state);
    void edit(std::optional<Product> product);
    void archive(QString id);

    ContainerLink m_link;
    ledger::Page *m_page;
    AsyncValue<std::vector<Product>> m_state = AsyncValue<std::vector<Product>>::loading();
    QSet<QString> m_removing;
    bool m_editing = false;
};

} // namespace kivo
