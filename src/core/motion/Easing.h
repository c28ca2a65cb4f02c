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

// A cubic Bézier curve from (0,0) to (1,1) through the control points (x1,y1) and (x2,y2), the way
// the named curves below are defined: x is solved for t, then y is read.
inline double cubicBezier(double x1, double y1, double x2, double y2, double x)
{
    x = clamp01(x);
    auto at = [](double a, double b, double s) {
        const double u = 1.0 - s;
        return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
    };
    double lo = 0.0;
    double hi = 1.0;
    double s = x;
    for (int i = 0; i < 40; ++i) {
        const double v = at(x1, x2, s);
        if (std::abs(v - x) < 1e-7)
            break;
        if (v < x)
            lo = s;
        else
            hi = s;
        s = (lo + hi) / 2;
    }
    return at(y1, y2, s);
}

inline double easeIn(double t)
{
    return cubicBezier(0.42, 0.0, 1.0, 1.0, t);
}

inline double easeOut(double t)
{
    return cubicBezier(0.0, 0.0, 0.58, 1.0, t);
}

inline double easeInCubic(double t)
{
    return cubicBezier(0.55, 0.055, 0.675, 0.19, t);
}

// Pulls back a little below 0 before it goes.
inline double easeInBack(double t)
{
    return cubicBezier(0.6, -0.28, 0.735, 0.045, t);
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
