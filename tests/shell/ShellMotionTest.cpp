// The entrance handed down the frame, the one moving-widget effect and the animated switcher.
#include "ShellHarness.h"

#include "core/motion/Easing.h"
#include "core/widgets/AnimatedSwitcher.h"
#include "core/widgets/MotionEffect.h"
#include "features/shell/presentation/DesktopEntrance.h"

#include <gtest/gtest.h>

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

TEST(EasingTest, TheNamedCurvesRunFromZeroToOne)
{
    for (auto curve : { &easing::easeIn, &easing::easeOut, &easing::easeInCubic, &easing::easeInBack }) {
        EXPECT_NEAR(curve(0.0), 0.0, 1e-6);
        EXPECT_NEAR(curve(1.0), 1.0, 1e-6);
    }
    EXPECT_LT(easing::easeIn(0.5), 0.5);
    EXPECT_GT(easing::easeOut(0.5), 0.5);
    EXPECT_LT(easing::easeInCubic(0.5), easing::easeIn(0.5));
    EXPECT_LT(easing::easeInBack(0.2), 0.0) << "it pulls back first";
}

TEST(EntranceStageTest, StandsInPlaceWithoutAnEntranceOrAtItsEnd)
{
    ShellHarness h(false);
    QWidget parent;
    auto *child = new QWidget(&parent);
    auto *stage = new EntranceStage(0.3, 0.5, QPointF(0, 40), child);
    parent.show();
    EXPECT_EQ(DesktopEntrance::of(stage->child())->value(), 1.0);
    EXPECT_TRUE(MotionEffect::lookOf(child).isIdentity());

    DesktopEntrance entrance;
    entrance.provideFor(&parent);
    child->hide();
    child->show();
    EXPECT_TRUE(MotionEffect::lookOf(child).isIdentity()) << "an entrance standing at 1";
    const struct
    {
        double at;
        double opacity;
        double dy;
    } steps[] = { { 0.0, 0, 40 }, { 0.29, 0, 40 }, { 0.4, easing::easeOutCubic(0.5), 40 * (1 - easing::easeOutCubic(0.5)) },
        { 0.5, 1, 0 }, { 0.8, 1, 0 } };
    for (const auto &s : steps) {
        entrance.setValue(s.at);
        const MotionLook look = MotionEffect::lookOf(child);
        EXPECT_NEAR(look.opacity, s.opacity, 1e-9) << s.at;
        EXPECT_NEAR(look.offset.y(), s.dy, 1e-9) << s.at;
        EXPECT_EQ(child->graphicsEffect() != nullptr, s.opacity < 1) << "an effect only while it moves";
    }
}

TEST(DesktopEntranceTest, RunsThroughTheScheduler)
{
    ShellHarness h(false);
    DesktopEntrance entrance;
    entrance.run(3200ms);
    EXPECT_EQ(entrance.value(), 0.0);
    h.advance(1600ms);
    EXPECT_NEAR(entrance.value(), 0.5, 0.01);
    h.advance(1600ms);
    EXPECT_EQ(entrance.value(), 1.0);
    EXPECT_FALSE(entrance.isRunning());
}

TEST(AnimatedSwitcherTest, TheNewChildComesInWhileTheOldOneGoes)
{
    ShellHarness h(false);
    QWidget root;
    root.resize(400, 300);
    auto *switcher = new AnimatedSwitcher(
        { 280ms, &easing::easeOutCubic, &easing::easeIn, QPointF(0, 0.015), AnimatedSwitcher::Placement::fill }, &root);
    switcher->resize(400, 300);
    root.show();
    QPointer<QWidget> first = new QWidget;
    switcher->switchTo(first);
    h.advance(300ms);
    QPointer<QWidget> second = new QWidget;
    switcher->switchTo(second);
    EXPECT_TRUE(switcher->isSwitching());
    EXPECT_EQ(switcher->outgoing(), first.data());
    EXPECT_TRUE(first->testAttribute(Qt::WA_TransparentForMouseEvents));
    h.advance(144ms);
    const MotionLook in = MotionEffect::lookOf(second);
    const MotionLook out = MotionEffect::lookOf(first);
    EXPECT_GT(in.opacity, 0.0);
    EXPECT_LT(in.opacity, 1.0);
    EXPECT_GT(in.offset.y(), 0.0) << "slides up from below";
    EXPECT_LE(in.offset.y(), 0.015 * 300);
    EXPECT_GT(out.opacity, 0.0);
    EXPECT_EQ(second->geometry(), QRect(0, 0, 400, 300));
    h.advance(200ms);
    EXPECT_FALSE(switcher->isSwitching());
    EXPECT_TRUE(first.isNull()) << "the old child went";
    EXPECT_EQ(second->graphicsEffect(), nullptr);
}

TEST(AnimatedSwitcherTest, UnderReducedMotionTheSwitchIsImmediate)
{
    ShellHarness h(true);
    QWidget root;
    auto *switcher = new AnimatedSwitcher({ 270ms, &easing::easeOutCubic, &easing::easeInCubic, QPointF(-0.08, 0),
                                              AnimatedSwitcher::Placement::topLeft },
        &root);
    root.show();
    QPointer<QWidget> first = new QWidget;
    first->setFixedSize(100, 50);
    switcher->switchTo(first);
    auto *second = new QWidget;
    second->setFixedSize(300, 200);
    switcher->switchTo(second);
    drainEvents();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(switcher->size(), QSize(300, 200)) << "top-left placement takes the child's size";
}
