#pragma once

namespace kivo {

// Gives the pages of freed heap memory back to the system, once for a burst of requests, on the
// next turn of the event loop (after what the caller's turn frees as well). glibc keeps free blocks
// that lie between live ones for ever: the pictures of an entrance, dropped once it is over, would
// stay resident otherwise. Elsewhere it does nothing.
void releaseFreedMemory();

// How many times freed memory was given back (a burst counts once).
int freedMemoryReleases();

} // namespace kivo
