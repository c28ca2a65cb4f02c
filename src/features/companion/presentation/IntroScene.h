#pragma once

#include <QString>

#include <array>

namespace kivo {

// Where everything of the start-up intro stands at one moment of its time line (0 to 1 over
// 2700 ms), for a name laid out in a given width. Kept apart from the view so it can be checked.
struct IntroScene
{
    struct Letter
    {
        QString text;
        double width; // box width as a multiple of the font size
        bool accent; // drawn in the accent colour, else in the text colour
        double opacity;
        double drop; // moved down by this many logical pixels
    };

    double fontSize = 0; // F
    double landingOffset = 0; // X: centre of the name to the centre of the mascot's slot
    double nameWidth = 0; // W × F
    double sceneOpacity = 1;

    double sparkScale = 0;
    double sparkOpacity = 0;

    double markScale = 0;
    double markOpacity = 0;

    std::array<Letter, 8> letters {};

    double mascotRotation = 0; // radians
    double mascotScale = 0;
    double mascotShift = 0; // sideways, logical pixels
    double mascotOpacity = 0;

    static constexpr double mascotSize = 220;
    static constexpr double markSize = 128;
    static constexpr double sparkSize = 26;
    static constexpr double totalWidth = 5.32; // W, the letter widths added up

    static IntroScene at(double t, double maxWidth);
};

} // namespace kivo
