#pragma once

namespace kivo {

// Gives the pages of freed heap memory back to the system, once for a burst of requests, on the
// next turn of the event loop (after what the caller's turn frees as well). glibc keeps free blocks
// that lie between live ones for ever: the pictures of an entrance, dropped once it is over, would
// stay resident otherwise. Elsewhere it does nothing.
void releaseFreedMemory();

// How many times freed memory was given back (a burst counts once).
int freedMemoryReleases();

// Threads allocate from the one heap the main thread uses. glibc gives each thread that allocates
// a heap of its own, each keeping its own free blocks resident; the client's threads (the X event
// reader, the pool, D-Bus, the network) allocate little and seldom at once. Called first in main,
// before any thread starts (heaps made earlier stay). Elsewhere it does nothing.
void useOneHeap();

} // namespace kivo
