/*
 * Runs animations, shadows and the theme change on a clock that moves only when a test advances
 * it. Timed tests create a ManualScheduler and put it in force with a ScopedScheduler before they
 * start any animation, so each value depends on the milliseconds advanced and not on the machine's
 * speed. ScopedMotionSettings does the same for the reduced-motion choice. The shadow test needs
 * no clock: it counts blurs and kept images through static calls, so it clears that shared state
 * first.
 */
#include "core/async/ManualScheduler.h"
#include "core/motion/AppMotion.h"
#include "core/motion/Easing.h"
#include "core/motion/MotionSettings.h"
#include "core/motion/TimedAnimation.h"
#include "core/theme/AppTheme.h"
#include "core/theme/ShadowPainter.h"
#include "core/theme/ThemeTransition.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

using namespace kivo;
using namespace std::chrono_literals;

namespace {

TEST(AppMotionTest, ReducedMotionZeroesEveryDuration)
{
    for (auto d : { 0ms, 150ms, 608ms, 3200ms }) {
        {
            // The inner block ends this override before the reduced one is made, so the two never
            // overlap.
            ScopedMotionSettings motion(false);
            EXPECT_EQ(AppMotion::of(d), d);
        }
        ScopedMotionSettings motion(true);
        EXPECT_EQ(AppMotion::of(d), 0ms);
    }
}

TEST(AppMotionTest, SettingChangesAreAnnounced)
{
    ScopedMotionSettings motion(false);
    bool seen = false;
    QObject::connect(&motion.settings(), &MotionSettings::reducedMotionChanged, [&](bool r) { seen = r; });
    motion.settings().setReducedMotion(true);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(AppMotion::reduced());
}

TEST(TimedAnimationTest, RunsOnTheSchedulerClock)
{
    ManualScheduler clock;
    ScopedScheduler scoped(clock);
    TimedAnimation a;
    a.setDuration(200ms);
    int finished = 0;
    QObject::connect(&a, &TimedAnimation::finished, [&] { ++finished; });
    a.start();
    EXPECT_TRUE(a.isRunning());
    clock.advance(100ms);
    // Values move by frames of 16 ms, so at 100 ms the last frame may lie a little behind; 0.09 of
    // 200 ms is 18 ms, just over one frame.
    EXPECT_NEAR(a.value(), 0.5, 0.09);
    clock.advance(120ms);
    EXPECT_EQ(a.value(), 1.0);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(a.isRunning());
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST(TimedAnimationTest, ZeroDurationCompletesAtOnceAndLoopsWrap)
{
    ManualScheduler clock;
    ScopedScheduler scoped(clock);
    TimedAnimation once;
    int finished = 0;
    QObject::connect(&once, &TimedAnimation::finished, [&] { ++finished; });
    // With no duration set and the clock never advanced, start() itself has to reach the end and
    // emit finished, which is why the connection is made before it.
    once.start();
    EXPECT_EQ(once.value(), 1.0);
    EXPECT_EQ(finished, 1);

    TimedAnimation loop;
    loop.setDuration(1100ms);
    loop.setLooping(true);
    loop.start();
    // A loop keeps the remainder: 1375 ms is one turn of 1100 plus 275, and 275 / 1100 = 0.25.
    clock.advance(1100ms + 275ms);
    EXPECT_NEAR(loop.value(), 0.25, 0.02);
    loop.stop();
    const double held = loop.value();
    clock.advance(500ms);
    EXPECT_EQ(loop.value(), held);
}

TEST(FrameDriverTest, EveryRunningAnimationSharesOneTimer)
{
    ManualScheduler clock;
    ScopedScheduler scoped(clock);
    std::vector<std::unique_ptr<TimedAnimation>> animations;
    for (auto d : { 180ms, 240ms, 1000ms }) {
        animations.push_back(std::make_unique<TimedAnimation>());
        animations.back()->setDuration(d);
        animations.back()->start();
    }
    TimedAnimation loop;
    loop.setDuration(4000ms);
    loop.setLooping(true);
    loop.start();
    EXPECT_EQ(clock.pendingCount(), 1);
    EXPECT_EQ(clock.frames()->clientCount(), 4);
    // Each one still ends on its own moment, not on the next frame after it.
    clock.advance(180ms);
    // 180 is no multiple of 16 (frames fall at 176 and 192), so reaching 1.0 here takes a wake-up
    // at the animation's own end.
    EXPECT_EQ(animations[0]->value(), 1.0);
    EXPECT_LT(animations[1]->value(), 1.0);
    clock.advance(60ms);
    EXPECT_EQ(animations[1]->value(), 1.0);
    // The 1000 ms animation and the loop still run, so the shared timer must outlive the two that
    // ended.
    EXPECT_EQ(clock.pendingCount(), 1);
    const quint64 before = clock.frames()->frameCount();
    clock.advance(160ms);
    EXPECT_EQ(clock.frames()->frameCount() - before, 10u) << "about 60 frames a second";
    // The 1000 ms animation is destroyed at 400 ms, still running: destruction alone must take it
    // off the driver.
    animations.clear();
    loop.stop();
    EXPECT_EQ(clock.pendingCount(), 0) << "no timer while nothing moves";
    EXPECT_FALSE(clock.frames()->isRunning());
}

TEST(FrameDriverTest, AChangeOfTheSystemTimeMovesNoAnimation)
{
    ManualScheduler clock;
    ScopedScheduler scoped(clock);
    for (int hours : { 2, -2 }) {
        SCOPED_TRACE(hours);
        TimedAnimation a;
        a.setDuration(400ms);
        a.start();
        clock.advance(96ms);
        // The wall clock jumps between two advances of six whole frames each; only the advances
        // count, giving 192 / 400 = 0.48.
        clock.setNow(clock.now().addSecs(hours * 3600));
        clock.advance(96ms);
        EXPECT_TRUE(a.isRunning());
        EXPECT_NEAR(a.value(), 0.48, 0.001);
    }
}

TEST(FrameDriverTest, AnAnimationStartedOrStoppedDuringAFrameTakesEffectAtOnce)
{
    ManualScheduler clock;
    ScopedScheduler scoped(clock);
    TimedAnimation first, second;
    first.setDuration(100ms);
    second.setDuration(100ms);
    // The first one's last frame stops the second and starts it again from the start.
    QObject::connect(&first, &TimedAnimation::finished, [&] {
        // Both animations are due in this same frame. The restarted one must stand at 0.0
        // afterwards, neither finished by the old run's end nor moved by the 100 ms already spent.
        second.stop();
        second.start();
    });
    first.start();
    second.start();
    clock.advance(100ms);
    EXPECT_TRUE(second.isRunning());
    EXPECT_EQ(second.value(), 0.0);
    clock.advance(100ms);
    EXPECT_EQ(second.value(), 1.0);
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST(AnimatedValueTest, TweensFromWhereItStands)
{
    ManualScheduler clock;
    ScopedScheduler scoped(clock);
    AnimatedValue v(1.0);
    v.animateTo(1.02, 150ms);
    clock.advance(80ms);
    EXPECT_GT(v.value(), 1.0);
    EXPECT_LT(v.value(), 1.02);
    // Turning back midway starts from the value reached, not from 1.02.
    v.animateTo(1.0, 150ms);
    clock.advance(200ms);
    EXPECT_EQ(v.value(), 1.0);
    v.animateTo(1.02, 0ms);
    EXPECT_EQ(v.value(), 1.02);
}

QImage shadowOf(QSizeF size, qreal radius)
{
    QImage img(400, 300, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    // The largest shape drawn, 340 by 228 from (30, 30), ends at (370, 258), which leaves room for
    // the blur inside the 400 by 300 image.
    ShadowPainter::paint(p, QRectF(QPointF(30, 30), size), radius, BoxShadow { QColor(147, 51, 234), QPointF(0, 0), 7 });
    return img;
}

// Mean difference in alpha levels (0 to 255) over the whole image, colour ignored; b is read at
// a's coordinates, so both need the same size.
double meanAlphaDifference(const QImage &a, const QImage &b)
{
    double total = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            total += std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y)));
    return total / (a.width() * a.height());
}

// An entrance grows its shape every frame: it blurs only while the shape is too small to stretch,
// keeps none of its frames, and each frame still looks like the shadow of its own size.
TEST(ShadowPainterTest, AGrowingShapeBlursRarelyAndKeepsOnlyTheSizeItRestsAt)
{
    ShadowPainter::clearCache();
    QImage frame;
    for (int f = 0; f <= 30; ++f)
        frame = shadowOf(QSizeF(160 + 6 * f, 48 + 6 * f), 20 + f / 3.0);
    const int blurs = ShadowPainter::blurCount();
    EXPECT_LE(blurs, 10) << "31 frames";
    EXPECT_EQ(ShadowPainter::keptCount(), 0) << "one-frame sizes are not kept";

    // At rest the shape is drawn again: now blurred for its size and kept.
    const QImage rest = shadowOf(QSizeF(340, 228), 30);
    (void)shadowOf(QSizeF(340, 228), 30);
    // The loop's last frame already had this size and radius (160 + 180, 48 + 180, 20 + 10), yet
    // was not kept; the two draws at rest cost one blur between them.
    EXPECT_EQ(ShadowPainter::blurCount(), blurs + 1);
    EXPECT_EQ(ShadowPainter::keptCount(), 1);
    EXPECT_LT(meanAlphaDifference(frame, rest), 1.0) << "the stretched frame looks like the real one";
    (void)shadowOf(QSizeF(340, 228), 30);
    EXPECT_EQ(ShadowPainter::blurCount(), blurs + 1);
}

TEST(EasingTest, IntervalHoldsBeforeAndAfter)
{
    EXPECT_EQ(easing::interval(0.1, 0.2, 1.0), 0.0);
    EXPECT_EQ(easing::interval(1.0, 0.2, 1.0), 1.0);
    // (0.6 - 0.2) / (1.0 - 0.2) = 0.5, and below, 1 - 0.5³ = 0.875.
    EXPECT_DOUBLE_EQ(easing::interval(0.6, 0.2, 1.0), 0.5);
    EXPECT_DOUBLE_EQ(easing::easeOutCubic(0.5), 0.875);
}

TEST(ThemeTransitionTest, FadesOverTwoHundredMillisecondsOrAtOnce)
{
    for (bool reduced : { false, true }) {
        SCOPED_TRACE(reduced);
        ManualScheduler clock;
        ScopedScheduler scoped(clock);
        ScopedMotionSettings motion(reduced);
        QWidget root;
        root.resize(120, 80);
        AppTheme::light().applyTo(&root);
        root.show();
        ThemeTransition::change(&root, AppTheme::dark());
        // The new palette is in force at once, before the clock moves; only the overlay child
        // takes time to fade.
        EXPECT_EQ(AppPalette::of(&root), AppPalette::dark());
        const auto overlays = root.findChildren<ThemeTransition *>().size();
        EXPECT_EQ(overlays, reduced ? 0 : 1);
        clock.advance(210ms);
        // Deferred deletes wait for an event loop, which the test doesn't run, so they are
        // delivered by hand before the overlays are counted again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(root.findChildren<ThemeTransition *>().size(), 0);
    }
}

} // namespace
