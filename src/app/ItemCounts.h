#pragma once

namespace kivo {

// Binds the shell's counters (the rail's badges, the panels' counts) to the task summary, the
// meeting summary and the unread count. Called once at start-up, before the first signed-in frame.
void installItemCounts();

} // namespace kivo
