#pragma once

namespace kivo {

// The short motions a MascotActor plays; each face has one.
enum class MascotMotion { idle, sway, nudge, hop, shake, slideIn, pulse, breathe };

// Whether the motion repeats for as long as it is shown (the others play once and rest).
constexpr bool loops(MascotMotion motion)
{
    return motion == MascotMotion::pulse || motion == MascotMotion::breathe;
}

} // namespace kivo
