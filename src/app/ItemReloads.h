#pragma once

namespace kivo {

// Puts every item's row into the shell's refresh map: which providers a pull reloads. Called once at
// start-up, before the first signed-in frame.
void installItemReloads();

} // namespace kivo
