// Refreshing a provider and waiting for its next settled state: what a pull to refresh awaits.
#include "Await.h"

#include "core/state/RefreshAndWait.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>

#include <chrono>
#include <stdexcept>

using namespace kivo;

namespace {

// Both are shared by the tests here: each test sets loads back to 0, and a load clears failNext
// itself.
int loads = 0;
bool failNext = false;
// A load that finishes on a later turn, like a request.
const QueryProvider<int> slowCount(Keep::AutoRelease, "slowCount", [](Ref) -> QCoro::Task<int> {
    const int n = ++loads;
    // Taken and cleared before the suspension, so one setting fails exactly one load.
    const bool fail = std::exchange(failNext, false);
    // Even a zero sleep goes back to the event loop, so the provider is seen loading before it
    // settles.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (fail)
        throw std::runtime_error("sin conexión");
    co_return n;
});

} // namespace

TEST(RefreshAndWaitTest, WaitsForTheReloadAndSwallowsItsFailure)
{
    loads = 0;
    ProviderContainer c;
    // Keeps the provider watched; without it the refresh below would load nothing and the value
    // would stay 1.
    auto sub = c.watch(slowCount, [](const AsyncValue<int> &) {});
    ASSERT_TRUE(kivo::test::spinUntil([&] { return !c.read(slowCount).isLoading(); }));
    EXPECT_EQ(c.read(slowCount).value(), 1);

    kivo::test::await(refreshAndWait(c, slowCount));
    EXPECT_FALSE(c.read(slowCount).isLoading()) << "completed only once the reload settled";
    EXPECT_EQ(c.read(slowCount).value(), 2);

    failNext = true;
    EXPECT_NO_THROW(kivo::test::await(refreshAndWait(c, slowCount)));
    EXPECT_TRUE(c.read(slowCount).hasError()) << "the failure stays the provider's own to show";
}

TEST(RefreshAndWaitTest, CompletesAtOnceWhenNothingWatches)
{
    loads = 0;
    ProviderContainer c;
    // With no subscription the task is ready on return and the loader never runs.
    auto task = refreshAndWait(c, slowCount);
    EXPECT_TRUE(task.isReady());
    EXPECT_EQ(loads, 0) << "nothing loaded for nobody";
}
