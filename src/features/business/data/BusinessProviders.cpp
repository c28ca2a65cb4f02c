/*
 * Connects the ledger client to the state container. load() builds each query from a name and a
 * member function of the client; when a query runs, it fetches the kept client and passes it to
 * run(), whose coroutine makes the call. After a change, invalidateLedger() has the four queries
 * load again.
 */
#include "features/business/data/BusinessProviders.h"

#include "core/network/ApiClientProvider.h"
#include "features/session/data/TokenStoreProvider.h"

namespace kivo {

namespace {

// Fits just const members without arguments, which is what lets one template serve the four reads.
template<typename T>
using Operation = QCoro::Task<T> (BusinessApi::*)() const;

// The frame holds the API object, whatever becomes of the provider's element meanwhile.
template<typename T>
QCoro::Task<T> run(std::shared_ptr<BusinessApi> api, Operation<T> operation)
{
    co_return co_await ((*api).*operation)();
}

template<typename T>
QueryProvider<T> load(const char *name, Operation<T> operation)
{
    return QueryProvider<T>(Keep::AutoRelease, name,
        [operation](Ref ref) { return run<T>(ref.read(businessApiProvider), operation); });
}

} // namespace

const Provider<std::shared_ptr<BusinessApi>> businessApiProvider(
    Keep::Kept, "businessApiProvider", [](Ref &ref) {
        return std::make_shared<BusinessApi>(ref.watch(apiClientProvider), ref.watch(tokenStoreProvider));
    });

const QueryProvider<BusinessSummary> businessSummaryProvider
    = load("businessSummaryProvider", &BusinessApi::summary);
const QueryProvider<std::vector<Sale>> salesProvider = load("salesProvider", &BusinessApi::sales);
const QueryProvider<std::vector<Expense>> expensesProvider = load("expensesProvider", &BusinessApi::expenses);
const QueryProvider<std::vector<Product>> productsProvider = load("productsProvider", &BusinessApi::products);

// The client's own provider is left out, so this call does not rebuild the BusinessApi object.
void invalidateLedger(ProviderContainer &container)
{
    container.invalidate(businessSummaryProvider);
    container.invalidate(productsProvider);
    container.invalidate(salesProvider);
    container.invalidate(expensesProvider);
}

} // namespace kivo
