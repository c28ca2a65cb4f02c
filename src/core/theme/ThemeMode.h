#pragma once

namespace kivo {

enum class ThemeMode { system, light, dark };

} // namespace kivo
