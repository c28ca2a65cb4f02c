/*
 * Reads one expense, or a list of them through the same reader, so that a single faulty entry
 * fails the whole list and no partial result is returned.
 */
#include "features/business/domain/Expense.h"

#include "features/business/domain/LedgerDate.h"
#include "features/business/domain/Money.h"

namespace kivo {

Expense Expense::fromJson(const JsonReader &r)
{
    Expense e;
    e.id = r.string("id");
    e.category = r.string("category");
    e.description = r.string("description");
    e.amount = money(r.at("amount"));
    e.spentOn = ledgerDate(r.at("spent_on"));
    return e;
}

std::vector<Expense> Expense::listFromJson(const Json &j)
{
    return JsonReader(j).asList([](const JsonReader &r) { return fromJson(r); });
}

} // namespace kivo
