#include "core/async/ManualScheduler.h"
#include "core/state/ProviderContainer.h"

#include "Await.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kivo;
using namespace std::chrono_literals;

namespace {

int builds = 0;
int disposals = 0;

const Provider<int> keptCounter(Keep::Kept, "keptCounter", [](Ref &ref) {
    ++builds;
    ref.onDispose([] { ++disposals; });
    return 41;
});

const Provider<int> releasedCounter(Keep::AutoRelease, "releasedCounter", [](Ref &ref) {
    ++builds;
    ref.onDispose([] { ++disposals; });
    return 7;
});

const ProviderFamily<QString, int> labelFamily(Keep::AutoRelease, "labelFamily", [](Ref &, const int &n) {
    ++builds;
    return QStringLiteral("item-%1").arg(n);
});

class Counter : public Notifier<int>
{
public:
    explicit Counter(Ref ref) : Notifier(std::move(ref), 0) { }
    void increment() { setState(state() + 1); }
};

const NotifierProvider<Counter> counterProvider(
    Keep::Kept, "counter", [](Ref &ref) { return std::make_shared<Counter>(ref); });

const Provider<int> doubled(Keep::AutoRelease, "doubled", [](Ref &ref) {
    ++builds;
    return ref.watch(counterProvider) * 2;
});

// A query whose answers the test hands out one by one.
struct Script
{
    std::vector<std::function<int()>> answers;
    int calls = 0;
};
Script script;

const QueryProvider<int> query(Keep::AutoRelease, "query", [](Ref) -> QCoro::Task<int> {
    const int call = script.calls++;
    co_await Scheduler::current().sleep(100ms);
    co_return script.answers.at(call)();
});

class StateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        builds = 0;
        disposals = 0;
        script = {};
    }
    ManualScheduler clock;
    ScopedScheduler installed { clock };
};

TEST_F(StateTest, CreatesOnFirstReadAndKeepsOneElement)
{
    ProviderContainer c;
    EXPECT_FALSE(c.exists(keptCounter));
    EXPECT_EQ(c.read(keptCounter), 41);
    EXPECT_EQ(c.read(keptCounter), 41);
    EXPECT_EQ(builds, 1);
}

TEST_F(StateTest, FamiliesKeyElementsByArgument)
{
    ProviderContainer c;
    auto a = c.watch(labelFamily(1), [](const QString &) {});
    auto b = c.watch(labelFamily(2), [](const QString &) {});
    EXPECT_EQ(c.read(labelFamily(1)), QStringLiteral("item-1"));
    EXPECT_EQ(c.read(labelFamily(2)), QStringLiteral("item-2"));
    EXPECT_EQ(c.read(labelFamily(1)), QStringLiteral("item-1"));
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(&labelFamily(1), &labelFamily(1));
}

TEST_F(StateTest, KeptProvidersOutliveTheirWatchers)
{
    ProviderContainer c;
    {
        auto sub = c.watch(keptCounter, [](int) {});
    }
    test::drainEvents();
    EXPECT_TRUE(c.exists(keptCounter));
    EXPECT_EQ(disposals, 0);
}

TEST_F(StateTest, AutoReleaseWaitsOneTurnAndSparesAReturningWatcher)
{
    ProviderContainer c;
    {
        auto sub = c.watch(releasedCounter, [](int) {});
    }
    EXPECT_TRUE(c.exists(releasedCounter)) << "released before the turn ended";
    auto again = c.watch(releasedCounter, [](int) {});
    test::drainEvents();
    EXPECT_TRUE(c.exists(releasedCounter));
    EXPECT_EQ(builds, 1);

    again.cancel();
    test::drainEvents();
    EXPECT_FALSE(c.exists(releasedCounter));
    EXPECT_EQ(disposals, 1);
}

TEST_F(StateTest, AReadWithoutWatcherIsReleasedToo)
{
    ProviderContainer c;
    EXPECT_EQ(c.read(releasedCounter), 7);
    test::drainEvents();
    EXPECT_FALSE(c.exists(releasedCounter));
}

TEST_F(StateTest, OverridesReplaceValuesFactoriesAndFamilies)
{
    ProviderContainer c({
        overrideWithValue(keptCounter, 5),
        overrideWith(
            releasedCounter, Provider<int>::Factory([](Ref &ref) { return ref.read(keptCounter) + 1; })),
        overrideFamily(labelFamily, ProviderFamily<QString, int>::Factory([](Ref &, const int &n) {
            return QStringLiteral("x%1").arg(n);
        })),
    });
    EXPECT_EQ(c.read(keptCounter), 5);
    EXPECT_EQ(c.read(releasedCounter), 6);
    EXPECT_EQ(c.read(labelFamily(3)), QStringLiteral("x3"));
    EXPECT_EQ(builds, 0);
}

TEST_F(StateTest, AQueryOverriddenWithAValueGivesItOnEveryLoad)
{
    const QueryProvider<QString> text(Keep::AutoRelease, "text", [](Ref) -> QCoro::Task<QString> { co_return {}; });
    ProviderContainer c({overrideWithValue(text, QStringLiteral("hola"))});
    auto sub = c.watch(text, [](const AsyncValue<QString> &) {});
    test::drainEvents();
    ASSERT_TRUE(c.read(text).hasValue());
    c.invalidate(text);
    test::drainEvents();
    EXPECT_EQ(c.read(text).value(), QStringLiteral("hola"));
}

TEST_F(StateTest, NotifiersNotifyWatchersAndListenersSynchronously)
{
    ProviderContainer c;
    std::vector<int> watched;
    std::vector<std::pair<int, int>> heard;
    auto w = c.watch(counterProvider, [&](int s) { watched.push_back(s); });
    auto l = c.listen(counterProvider, [&](int prev, int next) { heard.emplace_back(prev, next); });
    c.notifier(counterProvider)->increment();
    c.notifier(counterProvider)->increment();
    EXPECT_EQ(watched, (std::vector<int> { 1, 2 }));
    EXPECT_EQ(heard, (std::vector<std::pair<int, int>> { { 0, 1 }, { 1, 2 } }));
    l.cancel();
    c.notifier(counterProvider)->increment();
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(watched.size(), 3u);
}

TEST_F(StateTest, WatchedDependenciesRebuildTheirDependents)
{
    ProviderContainer c;
    std::vector<int> seen;
    auto sub = c.watch(doubled, [&](int v) { seen.push_back(v); });
    EXPECT_EQ(c.read(doubled), 0);
    c.notifier(counterProvider)->increment();
    EXPECT_EQ(seen, std::vector<int> { 2 });
    EXPECT_EQ(builds, 2);
}

TEST_F(StateTest, AFailingFactoryFailsEveryRead)
{
    const Provider<int> failing(Keep::Kept, "failing", [](Ref &) -> int { throw std::runtime_error("no"); });
    ProviderContainer c;
    EXPECT_THROW(c.read(failing), std::runtime_error);
    EXPECT_THROW(c.read(failing), std::runtime_error);
}

TEST_F(StateTest, QueriesLoadOnceAndTurnFailuresIntoTheirErrorState)
{
    script.answers
        = { [] { return 1; }, []() -> int { throw std::runtime_error("down"); }, [] { return 3; } };
    ProviderContainer c;
    std::vector<AsyncValue<int>> states;
    auto sub = c.watch(query, [&](const AsyncValue<int> &v) { states.push_back(v); });
    EXPECT_TRUE(c.read(query).isFirstLoad());
    clock.advance(100ms);
    ASSERT_TRUE(c.read(query).hasValue());
    EXPECT_EQ(c.read(query).value(), 1);
    clock.advance(10s);
    EXPECT_EQ(script.calls, 1) << "a query never loads again by itself";

    c.invalidate(query);
    EXPECT_TRUE(c.read(query).isLoading());
    EXPECT_EQ(c.read(query).value(), 1) << "a reload keeps showing the value";
    clock.advance(100ms);
    EXPECT_TRUE(c.read(query).hasError());
    EXPECT_FALSE(c.read(query).hasValue());
    clock.advance(10s);
    EXPECT_EQ(script.calls, 2) << "a failure is not retried";

    c.invalidate(query);
    EXPECT_TRUE(c.read(query).isLoading());
    EXPECT_TRUE(c.read(query).hasError()) << "a reload keeps showing the failure";
    clock.advance(100ms);
    EXPECT_EQ(c.read(query).value(), 3);
    EXPECT_FALSE(c.read(query).hasError());
    EXPECT_EQ(states.size(), 5u);
}

TEST_F(StateTest, AResultOvertakenByAnInvalidationIsDropped)
{
    script.answers = { [] { return 1; }, [] { return 2; } };
    ProviderContainer c;
    std::vector<int> values;
    auto sub = c.watch(query, [&](const AsyncValue<int> &v) {
        if (v.hasValue() && !v.isLoading())
            values.push_back(v.value());
    });
    clock.advance(50ms);
    c.invalidate(query); // the first load is still running
    clock.advance(1s);
    EXPECT_EQ(values, std::vector<int> { 2 });
    EXPECT_EQ(script.calls, 2);
}

TEST_F(StateTest, AnUnwatchedQueryIsReleasedOnInvalidationAndItsLateAnswerIgnored)
{
    script.answers = { [] { return 1; } };
    {
        ProviderContainer c;
        (void)c.read(query);
        c.invalidate(query);
        EXPECT_FALSE(c.exists(query));
    }
    clock.advance(1s); // the answer of a load whose element is gone arrives
    EXPECT_EQ(script.calls, 1);
}

TEST_F(StateTest, DisposingTheContainerDisposesEveryElement)
{
    {
        ProviderContainer c;
        (void)c.read(keptCounter);
        auto sub = c.watch(releasedCounter, [](int) {});
    }
    EXPECT_EQ(disposals, 2);
}

TEST_F(StateTest, FindsTheContainerOfAnObjectTree)
{
    ProviderContainer c;
    QObject root;
    QObject child(&root);
    c.attachTo(&root);
    EXPECT_EQ(ProviderContainer::of(&child), &c);
    QObject stranger;
    EXPECT_EQ(ProviderContainer::of(&stranger), nullptr);
}

} // namespace
