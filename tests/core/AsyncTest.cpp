/*
 * Exercises timers on a hand-driven clock and coroutines started with launch(). Where a
 * ManualScheduler is installed through ScopedScheduler, Scheduler::current() hands it out, so a
 * sleeping coroutine resumes inside advance() and the expectations can follow directly. One test
 * leaves the default scheduler in place and spins the event loop until a 5 ms timer fires.
 */
#include "core/async/Launch.h"
#include "core/async/ManualScheduler.h"

#include "Await.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kivo;
using namespace std::chrono_literals;

namespace {

TEST(ManualSchedulerTest, FiresTimersInDueOrderAsTimeMoves)
{
    ManualScheduler s;
    std::vector<int> fired;
    auto a = s.after(300ms, nullptr, [&] { fired.push_back(3); });
    auto b = s.after(100ms, nullptr, [&] { fired.push_back(1); });
    auto c = s.after(100ms, nullptr, [&] {
        fired.push_back(2);
        // set while advancing and due within the same advance
        static TimerHandle nested;
        // Due at 100 + 50 = 150 ms, so the advance from 100 to 300 must run it before the timer
        // due at 300. The static keeps the handle past the callback's return; a plain local would
        // cancel the timer at once.
        nested = s.after(50ms, nullptr, [&] { fired.push_back(9); });
    });
    s.advance(99ms);
    EXPECT_TRUE(fired.empty());
    s.advance(1ms);
    EXPECT_EQ(fired, (std::vector<int> { 1, 2 }));
    s.advance(200ms);
    EXPECT_EQ(fired, (std::vector<int> { 1, 2, 9, 3 }));
    EXPECT_EQ(s.pendingCount(), 0);
}

TEST(ManualSchedulerTest, CancelledHandlesAndGoneContextsNeverFire)
{
    ManualScheduler s;
    int fired = 0;
    auto context = std::make_unique<QObject>();
    // This handle stays alive, so only the end of its context object can stop the timer.
    TimerHandle kept = s.after(10ms, context.get(), [&] { ++fired; });
    {
        TimerHandle dropped = s.after(10ms, nullptr, [&] { ++fired; });
    }
    context.reset();
    s.advance(1s);
    EXPECT_EQ(fired, 0);
}

TEST(ManualSchedulerTest, SleepResumesACoroutine)
{
    ManualScheduler s;
    ScopedScheduler installed(s);
    bool done = false;
    launch([&]() -> QCoro::Task<> {
        co_await Scheduler::current().sleep(20s);
        done = true;
    });
    s.advance(19s);
    EXPECT_FALSE(done);
    s.advance(1s);
    EXPECT_TRUE(done);
    // The manual clock starts at 09:00:00, so 19 s + 1 s reads 09:00:20.
    EXPECT_EQ(s.now(), QDateTime(QDate(2026, 3, 2), QTime(9, 0, 20)));
}

TEST(RealSchedulerTest, FiresOnTheEventLoop)
{
    bool fired = false;
    auto handle = Scheduler::current().after(5ms, nullptr, [&] { fired = true; });
    EXPECT_TRUE(test::spinUntil([&] { return fired; }));
}

TEST(LaunchTest, CatchesEveryFailure)
{
    std::vector<std::string> seen;
    launch(
        []() -> QCoro::Task<> {
            throw std::runtime_error("first");
            // Never reached, but it makes the lambda a coroutine, so the throw happens inside the
            // task.
            co_return;
        },
        [&](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception &ex) {
                seen.push_back(ex.what());
            }
        });
    int unhandled = 0;
    setUnhandledFailureHandler([&](std::exception_ptr) { ++unhandled; });
    launch([]() -> QCoro::Task<> {
        throw 42;
        co_return;
    });
    // The handler refers to a local counter, so it is taken out before that local goes.
    setUnhandledFailureHandler({});
    EXPECT_EQ(seen, std::vector<std::string> { "first" });
    EXPECT_EQ(unhandled, 1);
}

TEST(LaunchTest, KeepsTheCapturesAliveAcrossWaits)
{
    ManualScheduler s;
    ScopedScheduler installed(s);
    QString result;
    {
        auto text = std::make_shared<QString>(QStringLiteral("vivo"));
        // A coroutine frame does not copy its lambda's captures; the closure itself must live
        // until the sleep ends.
        launch([text, &result]() -> QCoro::Task<> {
            co_await Scheduler::current().sleep(1s);
            result = *text;
        });
    }
    s.advance(1s);
    EXPECT_EQ(result, QStringLiteral("vivo"));
}

} // namespace
