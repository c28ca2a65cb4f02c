#pragma once

#include <QString>

namespace kivo {

// The name of the operating system this build runs on, in lower case: "windows", "macos", "linux"
// or "unknown".
QString operatingSystemName();

} // namespace kivo
