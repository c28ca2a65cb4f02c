/*
 * Reads a sale, or a list of them with the same reader; the amount may be a number or decimal
 * text, the day keeps its written date.
 */
#include "features/business/domain/Sale.h"

#include "features/business/domain/LedgerDate.h"
#include "features/business/domain/Money.h"

namespace kivo {

Sale Sale::fromJson(const JsonReader &r)
{
    Sale s;
    s.id = r.string("id");
    s.description = r.string("description");
    s.quantity = r.integer("quantity");
    s.amount = money(r.at("amount"));
    s.soldOn = ledgerDate(r.at("sold_on"));
    return s;
}

std::vector<Sale> Sale::listFromJson(const Json &j)
{
    return JsonReader(j).asList([](const JsonReader &r) { return fromJson(r); });
}

} // namespace kivo
