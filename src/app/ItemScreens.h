#pragma once

namespace kivo {

// Puts every feature's screen into the shell's screen table, and the documents reload into its
// refresh map. Called once at start-up, before the first signed-in frame.
void installItemScreens();

} // namespace kivo
