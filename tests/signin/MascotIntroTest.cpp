/*
 * Drives the intro on a clock moved by hand, so its end falls at a chosen time and no test waits
 * in real time. IntroRun shows the widget and counts the calls of its callback; the tests then
 * advance the clock, click or paint, and check that the count stops at one.
 */
#include "Await.h"

#include "core/async/ManualScheduler.h"
#include "core/motion/MotionSettings.h"
#include "features/companion/presentation/MascotIntro.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace kivo;
using namespace std::chrono_literals;

namespace {

struct IntroRun
{
    explicit IntroRun(bool reduced) : motion(reduced), scoped(clock)
    {
        intro = std::make_unique<MascotIntro>([this] { ++done; });
        intro->resize(400, 700);
        intro->show();
        test::drainEvents();
    }
    // Built in this order and destroyed in reverse: the clock exists before scoped takes it, and
    // the intro goes before both.
    ManualScheduler clock;
    ScopedMotionSettings motion;
    ScopedScheduler scoped;
    int done = 0;
    std::unique_ptr<MascotIntro> intro;
};

TEST(MascotIntroTest, EndsOnceWhenItCompletes)
{
    IntroRun run(false);
    EXPECT_TRUE(run.intro->isPlaying());
    run.clock.advance(2600ms);
    EXPECT_EQ(run.done, 0);
    run.clock.advance(200ms);
    EXPECT_EQ(run.done, 1);
    QTest::mouseClick(run.intro.get(), Qt::LeftButton);
    EXPECT_EQ(run.done, 1);
}

TEST(MascotIntroTest, ATapEndsItAtOnceAndOnlyOnce)
{
    IntroRun run(false);
    // Still playing: the test above finds no end at 2600 ms and one by 2800 ms.
    run.clock.advance(2650ms);
    // Anywhere, also where nothing is drawn.
    QTest::mouseClick(run.intro.get(), Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseClick(run.intro.get(), Qt::LeftButton);
    EXPECT_EQ(run.done, 1);
    run.clock.advance(1s);
    EXPECT_EQ(run.done, 1);
    EXPECT_EQ(run.intro->accessibleName(), QStringLiteral("KIVO BOT"));
}

TEST(MascotIntroTest, UnderReducedMotionItEndsRightAfterItsFirstFrame)
{
    IntroRun run(true);
    EXPECT_FALSE(run.intro->isPlaying());
    (void)run.intro->grab(); // the first frame
    run.clock.advance(0ms);
    EXPECT_EQ(run.done, 1);
    EXPECT_EQ(run.intro->progress(), 0);
}

} // namespace
