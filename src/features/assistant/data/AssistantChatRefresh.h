#pragma once

namespace kivo {

class ProviderContainer;

// After a chat answer said the user's data changed, and after every confirmed proposal: the
// reminders, the task counters and lists, the meeting counters and lists, then the personal events,
// notes and habits load again, in that order (those nothing watches are released instead).
void refreshChatData(ProviderContainer &container);

// What refreshChatData reloads of the personal space: its events, notes and habits.
void invalidatePersonalLists(ProviderContainer &container);

} // namespace kivo
