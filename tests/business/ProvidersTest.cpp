// The ledger's providers: the kept client, the four queries that load once from their operation,
// keep a failure without retrying and go when nothing watches them, and the refresh after a change.
#include "BusinessFixture.h"

#include "core/network/ApiFailure.h"

using namespace kivo;
using namespace kivo::test;

namespace {

// Runs the ledger's providers in a container against a fake server and judges them by the states
// they show and the requests the server counted. The fixture gives each of the four paths a good
// answer, and a test replaces an answer or removes the token before it starts watching. From there
// the pattern is the same: hold a Subscription, wait with loaded(), let pending events run, then
// count requests. The Subscriptions must stay in scope for that time, since a query that nothing
// watches is dropped.
const QByteArray providersSummaryJson = R"({"sales_total":"10.00","sales_count":1,"expenses_total":0,
    "estimated_profit":10,"top_products":[],"low_stock":[],"has_data":true})";

class LedgerProviders : public BusinessTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, and the answers are then added to its server.
        BusinessTest::SetUp();
        server.on("GET", "/business/summary", FakeResponse::json(200, providersSummaryJson));
        server.on("GET", "/business/sales", FakeResponse::json(200, "[]"));
        server.on("GET", "/business/expenses", FakeResponse::json(200, "[]"));
        server.on("GET", "/business/products", FakeResponse::json(200, "[]"));
    }

    // Runs events until the provider is no longer loading, and returns false if that does not
    // happen. A failed load also counts as loaded, so callers check for a value or an error
    // themselves. It works for a reload too, because isLoading() is true again then.
    template<typename P>
    bool loaded(const P &provider)
    {
        return spinUntil([&] { return !container->read(provider).isLoading(); });
    }
};

TEST_F(LedgerProviders, TheClientIsKeptAndEachQueryLoadsOnceFromItsOperation)
{
    const auto first = api();
    // Nothing watches the client at this point, so a release pass is what would remove it if it
    // were not kept.
    container->flushReleases();
    EXPECT_TRUE(container->exists(businessApiProvider));
    EXPECT_EQ(api(), first);

    Subscription summary = container->watch(businessSummaryProvider, [](const auto &) {});
    Subscription sales = container->watch(salesProvider, [](const auto &) {});
    Subscription expenses = container->watch(expensesProvider, [](const auto &) {});
    Subscription products = container->watch(productsProvider, [](const auto &) {});
    ASSERT_TRUE(loaded(businessSummaryProvider) && loaded(salesProvider) && loaded(expensesProvider)
        && loaded(productsProvider));
    EXPECT_EQ(container->read(businessSummaryProvider).value().salesTotal, 10);
    EXPECT_TRUE(container->read(salesProvider).hasValue());
    // Gives a surplus second request the chance to reach the server before the counts are taken.
    drainEvents();
    for (const char *path :
        { "/business/summary", "/business/sales", "/business/expenses", "/business/products" })
        EXPECT_EQ(server.requestsTo("GET", path).size(), 1u) << path;
}

TEST_F(LedgerProviders, AFailedLoadStaysTheErrorStateWithoutARetry)
{
    server.on("GET", "/business/sales", FakeResponse::error(503, "server_unavailable", "Sin servicio."));
    Subscription sales = container->watch(salesProvider, [](const auto &) {});
    ASSERT_TRUE(loaded(salesProvider));
    const auto state = container->read(salesProvider);
    ASSERT_TRUE(state.hasError());
    EXPECT_EQ(failureMessage(state.error(), QString()), QStringLiteral("Sin servicio."));
    // A retry would be sent from a later turn of the event loop, so several turns pass before the
    // count must still be one.
    for (int i = 0; i < 20; ++i)
        drainEvents();
    EXPECT_EQ(server.requestsTo("GET", "/business/sales").size(), 1u);
}

TEST_F(LedgerProviders, WithoutATokenTheQueryFailsAndNothingIsSent)
{
    tokens->setToken(std::nullopt);
    Subscription summary = container->watch(businessSummaryProvider, [](const auto &) {});
    ASSERT_TRUE(loaded(businessSummaryProvider));
    EXPECT_EQ(
        failureCode(container->read(businessSummaryProvider).error()), QStringLiteral("not_authenticated"));
    // Counts requests to every path, so the failure must have come before anything was sent.
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(LedgerProviders, AQueryGoesWhenNothingWatchesIt)
{
    {
        Subscription products = container->watch(productsProvider, [](const auto &) {});
        ASSERT_TRUE(loaded(productsProvider));
    }
    // The Subscription ended with the block above; the release itself happens once events run.
    drainEvents();
    EXPECT_FALSE(container->exists(productsProvider));
}

TEST_F(LedgerProviders, TheRefreshAfterAChangeReloadsSummaryProductsSalesAndExpensesInThatOrder)
{
    // Declared before the Subscriptions and so destroyed after them: their callbacks hold a
    // reference to it.
    std::vector<std::string> reloads;
    const auto record = [&](const char *name) {
        // The name is captured by copy because this callback outlives the call to record().
        return [&reloads, name](const auto &, const auto &next) {
            if (next.isLoading())
                reloads.push_back(name);
        };
    };
    // Watched in another order, so the order seen is the refresh's own.
    Subscription expenses = container->listen(expensesProvider, record("expenses"));
    Subscription sales = container->listen(salesProvider, record("sales"));
    Subscription products = container->listen(productsProvider, record("products"));
    Subscription summary = container->listen(businessSummaryProvider, record("summary"));
    ASSERT_TRUE(loaded(businessSummaryProvider) && loaded(salesProvider) && loaded(expensesProvider)
        && loaded(productsProvider));
    // The first loads must leave no entry, otherwise the order checked below would be mixed with
    // theirs.
    ASSERT_TRUE(reloads.empty());

    invalidateLedger(*container);
    // No events have run since the refresh, so the four must turn to loading within the call
    // itself.
    EXPECT_EQ(reloads, (std::vector<std::string> { "summary", "products", "sales", "expenses" }));
    // Each keeps its value while it loads again, then has the new one.
    EXPECT_TRUE(container->read(businessSummaryProvider).hasValue());
    ASSERT_TRUE(loaded(businessSummaryProvider) && loaded(salesProvider) && loaded(expensesProvider)
        && loaded(productsProvider));
    for (const char *path :
        { "/business/summary", "/business/sales", "/business/expenses", "/business/products" })
        EXPECT_EQ(server.requestsTo("GET", path).size(), 2u) << path;
}

TEST_F(LedgerProviders, TheRefreshLoadsNothingThatNobodyWatches)
{
    Subscription summary = container->watch(businessSummaryProvider, [](const auto &) {});
    ASSERT_TRUE(loaded(businessSummaryProvider));
    invalidateLedger(*container);
    ASSERT_TRUE(loaded(businessSummaryProvider));
    drainEvents();
    EXPECT_EQ(server.requestsTo("GET", "/business/summary").size(), 2u);
    // Two requests in total, the first load and its reload, leave no room for one to another path.
    EXPECT_EQ(server.requestCount(), 2);
    // The refresh must not create a query just to mark it as out of date.
    EXPECT_FALSE(container->exists(salesProvider));
}

} // namespace
