/*
 * Computes the whole intro picture from the time t and the available width alone, with no state
 * kept between calls, so any moment can be asked for in any order. Each element has its own
 * stretch of the time line: first the spark, then the mark, then the mascot, and last the letters
 * around it.
 */
#include "features/companion/presentation/IntroScene.h"

#include "core/motion/Easing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kivo {

namespace {

struct LetterSpec
{
    const char *text;
    double width;
    bool accent;
};

// "KIVO", the space, "B", the mascot's slot, "T".
constexpr LetterSpec letterTable[8] = {
    { "K", 0.68, false },
    { "I", 0.72, false },
    { "V", 0.74, false },
    { "O", 0.34, false },
    { "", 0.3, false },
    { "B", 0.68, true },
    { "", 1.22, true },
    { "T", 0.64, true },
};

// Progress of t through the stretch from a to b, shaped by the curve.
double part(double t, double a, double b, double (*curve)(double) = easing::easeOutCubic)
{
    return curve(easing::interval(t, a, b));
}

double easeInCubic(double t)
{
    t = easing::clamp01(t);
    return t * t * t;
}

} // namespace

IntroScene IntroScene::at(double t, double maxWidth)
{
    using namespace easing;
    constexpr double pi = std::numbers::pi;
    IntroScene s;
    // The name fills 86% of the width until the font size reaches 62: a width of 360 gives about
    // 58.2, while 400 would give 64.7 and is held at 62.
    const double F = std::min(maxWidth * 0.86 / totalWidth, 62.0);
    s.fontSize = F;
    // The slot's centre: the first six boxes plus half of the slot, from the name's left edge.
    s.landingOffset = (3.46 + 0.61 - totalWidth / 2) * F;
    s.nameWidth = totalWidth * F;
    s.sceneOpacity = 1 - part(t, 0.96, 1);

    const double s1 = part(t, 0, 0.13);
    const double s2 = part(t, 0.13, 0.2);
    // Grows to full size first, then on to three times that while it fades out.
    s.sparkScale = s1 * (1 + 2 * s2);
    s.sparkOpacity = 1 - s2;

    const double l1 = part(t, 0.1, 0.3, easeOutBack);
    const double l2 = part(t, 0.36, 0.46, kivo::easeInCubic);
    s.markScale = l1 * (1 - 0.5 * l2);
    s.markOpacity = std::clamp(part(t, 0.1, 0.2) * (1 - l2), 0.0, 1.0);

    for (int i = 0; i < 8; ++i) {
        // Each letter starts 0.012 after the one before. The last runs from 0.804 to 0.904, so the
        // name is complete before the scene fades from 0.96.
        const double a = 0.72 + 0.012 * i;
        const double p = part(t, a, a + 0.1);
        s.letters[i] = Letter { QString::fromUtf8(letterTable[i].text), letterTable[i].width,
            letterTable[i].accent, p, (1 - p) * F * 0.4 };
    }

    const double m1 = part(t, 0.42, 0.6, easeOutBack);
    const double m2 = part(t, 0.58, 0.7, linear);
    const double m3 = part(t, 0.7, 0.84, easeInOutCubic);
    const double m4 = part(t, 0.42, 0.5);
    // One full sine wave, so the mascot sways both ways and ends upright.
    s.mascotRotation = 0.1 * std::sin(2 * pi * m2);
    // Shrinks until the mascot is exactly as wide as its slot, 1.22 × F (75.64 for F = 62), while
    // the shift below carries it there over the same stretch.
    s.mascotScale = m1 * lerp(1, F * 1.22 / mascotSize, m3);
    s.mascotShift = lerp(0, s.landingOffset, m3);
    s.mascotOpacity = m4;
    return s;
}

} // namespace kivo
