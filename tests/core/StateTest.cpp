/*
 * Drives ProviderContainer through the life of its elements: built on first read, rebuilt when
 * something they watch changes, then kept or released according to their Keep mode. Several
 * factories at file scope count their builds and disposals in globals, which SetUp() resets for
 * each test. Two kinds of time are in play: test::drainEvents() turns the event loop, on which
 * ordinary releases wait, while clock.advance() moves the manual scheduler, on which the scripted
 * query sleeps.
 */
#include "core/async/ManualScheduler.h"
#include "core/state/ProviderContainer.h"

#include "Await.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kivo;
using namespace std::chrono_literals;

namespace {

// Several factories add to this one count, so a test that builds two providers sees their sum.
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

int memberBuilds = 0;
int memberDisposals = 0;

// Both families below share this body, so their Keep mode is the only thing that can make them
// behave differently.
QString buildMember(Ref &ref, int n)
{
    ++memberBuilds;
    ref.onDispose([] { ++memberDisposals; });
    return QStringLiteral("member-%1").arg(n);
}

const ProviderFamily<QString, int> releasedFamily(
    Keep::AutoRelease, "releasedFamily", [](Ref &ref, const int &n) { return buildMember(ref, n); });
const ProviderFamily<QString, int> keptFamily(
    Keep::Kept, "keptFamily", [](Ref &ref, const int &n) { return buildMember(ref, n); });

// Watches one member of a family, as a widget of a detail screen does.
const Provider<QString> memberWatcher(
    Keep::AutoRelease, "memberWatcher", [](Ref &ref) { return ref.watch(releasedFamily(7)) + "!"; });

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
    // watch() rather than read() records the dependency; that is what rebuilds this value when the
    // counter changes.
    return ref.watch(counterProvider) * 2;
});

// A query whose answers the test hands out one by one.
struct Script
{
    // Indexed by load number. A load beyond the end gets std::out_of_range from at(), which
    // becomes that load's failure.
    std::vector<std::function<int()>> answers;
    int calls = 0;
};
Script script;

const QueryProvider<int> query(Keep::AutoRelease, "query", [](Ref) -> QCoro::Task<int> {
    // The number is taken before the wait, so loads that overlap keep the answers of the order in
    // which they began.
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
        memberBuilds = 0;
        memberDisposals = 0;
        script = {};
    }
    ManualScheduler clock;
    // Declared after the clock so that it is destroyed first, while the clock it refers to still
    // exists.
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
    // Equal arguments must give the very same provider object, not an equal copy.
    EXPECT_EQ(&labelFamily(1), &labelFamily(1));
}

TEST_F(StateTest, KeptProvidersOutliveTheirWatchers)
{
    ProviderContainer c;
    {
        auto sub = c.watch(keptCounter, [](int) {});
    }
    // Without this turn the check would prove nothing, since an auto-released element also
    // survives until the loop runs.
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
    // Watches again while the release is still pending; the release must then spare the element,
    // which is why builds stays at 1.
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
    // No subscription is ever made here, so the read itself has to set up the release.
    EXPECT_EQ(c.read(releasedCounter), 7);
    test::drainEvents();
    EXPECT_FALSE(c.exists(releasedCounter));
}

// A tray application runs for weeks: every task or thread opened once must not stay.
TEST_F(StateTest, FamilyMembersGoWithTheirLastWatcherAndComeBackFresh)
{
    ProviderContainer c;
    // The family lives at file scope and outlives each container, so its size is compared with
    // what was there before.
    const std::size_t before = releasedFamily.size();
    {
        auto sub = c.watch(releasedFamily(1), [](const QString &) {});
        (void)c.read(releasedFamily(2));
        EXPECT_EQ(releasedFamily.size(), before + 2);
    }
    EXPECT_TRUE(c.exists(releasedFamily(1))) << "released before the turn ended";
    test::drainEvents();
    EXPECT_EQ(memberDisposals, 2);
    EXPECT_EQ(releasedFamily.size(), before) << "the members themselves stay";
    EXPECT_FALSE(c.exists(releasedFamily(1)));

    EXPECT_EQ(c.read(releasedFamily(1)), QStringLiteral("member-1"));
    // Members 1 and 2 were built first, then member 1 once more: three builds.
    EXPECT_EQ(memberBuilds, 3) << "a released member is built again on the next read";
}

TEST_F(StateTest, AFamilyMemberWatchedAgainWithinTheTurnIsKept)
{
    ProviderContainer c;
    std::vector<QString> seen;
    {
        auto sub = c.watch(releasedFamily(1), [](const QString &) {});
    }
    auto again = c.watch(releasedFamily(1), [&](const QString &v) { seen.push_back(v); });
    test::drainEvents();
    EXPECT_TRUE(c.exists(releasedFamily(1)));
    EXPECT_EQ(memberBuilds, 1);
    EXPECT_EQ(memberDisposals, 0);
    c.invalidate(releasedFamily(1));
    // One entry only: watch() does not report the current value, while invalidate() rebuilds a
    // watched member and reports it before returning, even though the value is equal.
    EXPECT_EQ(seen, std::vector<QString> { QStringLiteral("member-1") }) << "the watcher still hears it";
}

TEST_F(StateTest, KeptFamiliesKeepTheirMembers)
{
    ProviderContainer c;
    (void)c.read(keptFamily(1));
    const std::size_t members = keptFamily.size();
    test::drainEvents();
    EXPECT_TRUE(c.exists(keptFamily(1)));
    EXPECT_EQ(keptFamily.size(), members);
    EXPECT_EQ(memberDisposals, 0);
}

TEST_F(StateTest, AFamilyMemberStaysWhileAnotherProviderWatchesIt)
{
    ProviderContainer c;
    const std::size_t before = releasedFamily.size();
    {
        auto sub = c.watch(memberWatcher, [](const QString &) {});
        // The test holds no watch on member 7 itself; only memberWatcher's dependency keeps it
        // through this turn.
        test::drainEvents();
        EXPECT_EQ(c.read(memberWatcher), QStringLiteral("member-7!"));
        EXPECT_EQ(releasedFamily.size(), before + 1);
        EXPECT_EQ(memberDisposals, 0);
    }
    test::drainEvents(); // the watcher goes one turn, the member it watched the next
    EXPECT_FALSE(c.exists(memberWatcher));
    EXPECT_EQ(memberDisposals, 1);
    EXPECT_EQ(releasedFamily.size(), before);
}

// The member a caller holds stays usable until the turn ends, even when it is released meanwhile.
TEST_F(StateTest, AHeldFamilyMemberOutlivesItsSynchronousRelease)
{
    ProviderContainer c;
    // A reference into the family, not a copy. It is used again after refresh() has released the
    // element, so the member must outlive its element.
    const auto &member = releasedFamily(3);
    EXPECT_EQ(c.read(member), QStringLiteral("member-3"));
    EXPECT_EQ(c.refresh(member), QStringLiteral("member-3")); // released, then read through the same member
    c.invalidate(member);
    c.flushReleases();
    EXPECT_FALSE(c.exists(member));
    // The first read and the refresh each built it; the invalidation released the unwatched
    // element without building a third.
    EXPECT_EQ(memberBuilds, 2);
    test::drainEvents();
    EXPECT_EQ(memberDisposals, 2);
}

TEST_F(StateTest, AnOverriddenFamilyMemberKeepsItsOverrideAfterARelease)
{
    const std::size_t before = releasedFamily.size();
    {
        ProviderContainer c({ overrideWithValue(releasedFamily(9), QStringLiteral("fixed")) });
        EXPECT_EQ(c.read(releasedFamily(9)), QStringLiteral("fixed"));
        test::drainEvents();
        EXPECT_FALSE(c.exists(releasedFamily(9)));
        // This element is new, yet the override still applies; memberBuilds at 0 below shows that
        // the family's own factory never ran.
        EXPECT_EQ(c.read(releasedFamily(9)), QStringLiteral("fixed"));
    }
    EXPECT_EQ(releasedFamily.size(), before) << "the container's end frees what it held";
    EXPECT_EQ(memberBuilds, 0);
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
    // The replacement factory reads keptCounter from the same container, where it is overridden
    // too: 5 + 1 = 6.
    EXPECT_EQ(c.read(releasedCounter), 6);
    EXPECT_EQ(c.read(labelFamily(3)), QStringLiteral("x3"));
    EXPECT_EQ(builds, 0);
}

TEST_F(StateTest, AQueryOverriddenWithAValueGivesItOnEveryLoad)
{
    // Declared before the container, so it is still there when the subscription and the container
    // go.
    const QueryProvider<QString> text(Keep::AutoRelease, "text", [](Ref) -> QCoro::Task<QString> { co_return {}; });
    ProviderContainer c({overrideWithValue(text, QStringLiteral("hola"))});
    // The watch makes the later invalidation load again; an unwatched query would be released
    // instead.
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
    // Checked without turning the event loop, so both callbacks must have run inside increment().
    // The initial 0 is not reported to the watcher.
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
    // The first build gives 0 * 2 = 0 and is not reported; the increment gives 1 * 2 = 2, the
    // second build.
    EXPECT_EQ(seen, std::vector<int> { 2 });
    EXPECT_EQ(builds, 2);
}

TEST_F(StateTest, AFailingFactoryFailsEveryRead)
{
    const Provider<int> failing(Keep::Kept, "failing", [](Ref &) -> int { throw std::runtime_error("no"); });
    ProviderContainer c;
    EXPECT_THROW(c.read(failing), std::runtime_error);
    // The failed first read must not leave behind an element that a second read takes for a built
    // one.
    EXPECT_THROW(c.read(failing), std::runtime_error);
}

TEST_F(StateTest, QueriesLoadOnceAndTurnFailuresIntoTheirErrorState)
{
    // One answer for each of the three loads: a value, a failure, then a value again.
    script.answers
        = { [] { return 1; }, []() -> int { throw std::runtime_error("down"); }, [] { return 3; } };
    ProviderContainer c;
    std::vector<AsyncValue<int>> states;
    auto sub = c.watch(query, [&](const AsyncValue<int> &v) { states.push_back(v); });
    EXPECT_TRUE(c.read(query).isFirstLoad());
    clock.advance(100ms);
    ASSERT_TRUE(c.read(query).hasValue());
    EXPECT_EQ(c.read(query).value(), 1);
    // A hundred times the length of one load, so a reload on a short timer would show in the call
    // count.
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
    // The value 1, its reload, the failure, its reload, and the value 3. The first loading state
    // was already there when the watch began and is not reported.
    EXPECT_EQ(states.size(), 5u);
}

TEST_F(StateTest, AResultOvertakenByAnInvalidationIsDropped)
{
    script.answers = { [] { return 1; }, [] { return 2; } };
    ProviderContainer c;
    std::vector<int> values;
    auto sub = c.watch(query, [&](const AsyncValue<int> &v) {
        // Skips reloading states, which still carry the earlier value and would be recorded as
        // results.
        if (v.hasValue() && !v.isLoading())
            values.push_back(v.value());
    });
    clock.advance(50ms);
    // The first load is due at 100 ms and the second, begun at 50 ms, at 150 ms. The overtaken
    // answer therefore arrives first and must not be shown.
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
        // Checked without a turn of the loop: with no watcher, invalidate() releases at once and
        // starts no second load.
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
        // Destroyed before the container, so the element loses its watcher but its release is
        // still pending. The container's end must dispose it along with the kept one, which makes
        // 2.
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
    // The container was attached to the root only, so the lookup has to climb from the child to
    // its parent. An object outside that tree gives null.
    EXPECT_EQ(ProviderContainer::of(&child), &c);
    QObject stranger;
    EXPECT_EQ(ProviderContainer::of(&stranger), nullptr);
}

} // namespace
