/*
 * Reads one best seller, its amount through money() and its quantity as an integer.
 */
#include "features/business/domain/TopProduct.h"

#include "features/business/domain/Money.h"

namespace kivo {

TopProduct TopProduct::fromJson(const JsonReader &r)
{
    TopProduct t;
    t.amount = money(r.at("amount"));
    t.name = r.string("name");
    t.quantity = r.integer("quantity");
    return t;
}

} // namespace kivo
