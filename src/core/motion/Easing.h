#pragma once

#include <algorithm>
#include <cmath>

namespace kivo::easing {

inline double clamp01(double t)
{
    return std::clamp(t, 0.0, 1.0);
}

inline double linear(double t)
{
    return clamp01(t);
}

inline double easeOutCubic(double t)
{
    const double u = 1.0 - clamp01(t);
    return 1.0 - u * u * u;
}

inline double easeInOutCubic(double t)
{
    t = clamp01(t);
    return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
}

inline double easeOutBack(double t)
{
    const double c1 = 1.70158;
    const double c3 = c1 + 1;
    t = clamp01(t) - 1;
    return 1 + c3 * t * t * t + c1 * t * t;
}

// The part [begin, end] of the time line mapped to 0..1: 0 before begin, 1 after end.
inline double interval(double t, double begin, double end)
{
    if (end <= begin)
        return t >= end ? 1.0 : 0.0;
    return clamp01((t - begin) / (end - begin));
}

inline double lerp(double a, double b, double t)
{
    return a + (b - a) * t;
}

} // namespace kivo::easing
