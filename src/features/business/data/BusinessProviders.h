#pragma once

#include "core/state/ProviderContainer.h"
#include "features/business/data/BusinessApi.h"

#include <memory>
#include <vector>

namespace kivo {

// The one ledger client, kept for the whole run.
extern const Provider<std::shared_ptr<BusinessApi>> businessApiProvider;

// The month's summary and lists. Each loads once when first watched, keeps a failed load as its
// error state without retrying, and is released when nothing watches it.
extern const QueryProvider<BusinessSummary> businessSummaryProvider;
extern const QueryProvider<std::vector<Sale>> salesProvider;
extern const QueryProvider<std::vector<Expense>> expensesProvider;
extern const QueryProvider<std::vector<Product>> productsProvider;

// After a change reached the service: the summary, the products, the sales and the expenses load
// again, in that order (those nothing watches are released instead).
void invalidateLedger(ProviderContainer &container);

} // namespace kivo
