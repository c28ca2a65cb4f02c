#pragma once

namespace kivo {

// Installs the home's screens in the shell's screen table: the overview of "home.overview" and the
// appearance page of "settings.appearance". Start-up calls it once.
void installHomeScreens();

} // namespace kivo
