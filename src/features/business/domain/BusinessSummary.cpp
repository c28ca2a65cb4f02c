/*
 * Builds the month's summary from the service's answer, key by key, taking the three totals as
 * amounts and each list entry through its own strict reader; a fault leaves no half-filled summary
 * behind.
 */
#include "features/business/domain/BusinessSummary.h"

#include "features/business/domain/Money.h"

namespace kivo {

BusinessSummary BusinessSummary::fromJson(const JsonReader &r)
{
    BusinessSummary s;
    s.salesTotal = money(r.at("sales_total"));
    s.salesCount = r.integer("sales_count");
    s.expensesTotal = money(r.at("expenses_total"));
    s.estimatedProfit = money(r.at("estimated_profit"));
    s.topProducts = r.list("top_products", [](const JsonReader &e) { return TopProduct::fromJson(e); });
    s.lowStock = r.list("low_stock", [](const JsonReader &e) { return Product::fromJson(e); });
    s.hasData = r.boolean("has_data");
    return s;
}

} // namespace kivo
