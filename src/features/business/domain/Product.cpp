/*
 * Reads a product, or a list of them with the same reader; low_stock is taken as sent and not
 * worked out from stock and threshold.
 */
#include "features/business/domain/Product.h"

#include "features/business/domain/Money.h"

namespace kivo {

Product Product::fromJson(const JsonReader &r)
{
    Product p;
    p.id = r.string("id");
    p.name = r.string("name");
    p.unitPrice = money(r.at("unit_price"));
    p.stock = r.integer("stock");
    p.lowStockThreshold = r.integer("low_stock_threshold");
    p.lowStock = r.boolean("low_stock");
    return p;
}

std::vector<Product> Product::listFromJson(const Json &j)
{
    return JsonReader(j).asList([](const JsonReader &r) { return fromJson(r); });
}

} // namespace kivo
