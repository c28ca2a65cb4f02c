#pragma once

#include <chrono>

namespace kivo {

// The motion rule: every timed animation passes its duration through of(), which gives zero when
// the platform asks for reduced motion.
class AppMotion
{
public:
    static std::chrono::milliseconds of(std::chrono::milliseconds duration);
    static bool reduced();
};

} // namespace kivo
