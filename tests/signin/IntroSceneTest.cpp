/*
 * Samples the intro animation as single frames: each check passes a progress from 0 to 1 and a
 * width to IntroScene::at and compares the fields of the scene it gets back, with no clock, event
 * loop or widget involved. Progress 1 stands for 2700 ms, as 0.2 is 540 ms. Shifts and drops scale
 * with fontSize, so their expected values are written as multiples of it and not as pixels.
 */
#include "features/companion/presentation/IntroScene.h"

#include <gtest/gtest.h>

using namespace kivo;

namespace {

TEST(IntroSceneTest, FontSizeFollowsTheWidthUpToItsCap)
{
    // At width 300 the size is 258 / 5.32, about 48.5; at 4000 the same formula would give about
    // 647, so the cap of 62 applies.
    EXPECT_DOUBLE_EQ(IntroScene::at(0, 4000).fontSize, 62);
    EXPECT_NEAR(IntroScene::at(0, 300).fontSize, 300 * 0.86 / 5.32, 1e-9);
    EXPECT_NEAR(IntroScene::at(0, 300).fontSize, 48.5, 0.05);
}

TEST(IntroSceneTest, MascotRestsInTheSlotOfTheNameFromTheEndOfItsGlide)
{
    for (const double t : { 0.84, 0.9, 0.99 }) {
        const IntroScene s = IntroScene::at(t, 300);
        const double F = s.fontSize;
        EXPECT_NEAR(s.mascotShift, 1.41 * F, 1e-9) << t;
        EXPECT_NEAR(s.mascotScale * IntroScene::mascotSize, 1.22 * F, 1e-9) << t;
        EXPECT_NEAR(s.mascotRotation, 0, 1e-12) << t;
    }
}

TEST(IntroSceneTest, EachPartAppearsAndGoesInItsOwnWindow)
{
    const IntroScene start = IntroScene::at(0, 800);
    EXPECT_EQ(start.sparkScale, 0);
    EXPECT_EQ(start.markOpacity, 0);
    EXPECT_EQ(start.mascotOpacity, 0);
    EXPECT_EQ(start.letters[0].opacity, 0);
    EXPECT_EQ(start.sceneOpacity, 1);

    // The spark has burst and gone by 540 ms; the mark has shrunk away by 1242 ms.
    EXPECT_EQ(IntroScene::at(0.2, 800).sparkOpacity, 0);
    EXPECT_NEAR(IntroScene::at(0.2, 800).sparkScale, 3, 1e-9);
    EXPECT_EQ(IntroScene::at(0.46, 800).markOpacity, 0);

    // The letters rise one after the other: at 0.73 the first is on its way, the last not yet.
    const IntroScene letters = IntroScene::at(0.73, 800);
    EXPECT_GT(letters.letters[0].opacity, 0);
    EXPECT_GT(letters.letters[0].drop, 0);
    EXPECT_EQ(letters.letters[7].opacity, 0);
    EXPECT_EQ(letters.letters[7].drop, letters.fontSize * 0.4);

    const IntroScene end = IntroScene::at(1, 800);
    EXPECT_EQ(end.sceneOpacity, 0);
    for (const auto &l : end.letters) {
        EXPECT_EQ(l.opacity, 1);
        EXPECT_EQ(l.drop, 0);
    }
    EXPECT_EQ(end.letters[5].text, QStringLiteral("B"));
    EXPECT_TRUE(end.letters[5].accent);
    EXPECT_FALSE(end.letters[3].accent);
}

} // namespace
