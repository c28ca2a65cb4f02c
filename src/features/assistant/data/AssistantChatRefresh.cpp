#include "features/assistant/data/AssistantChatRefresh.h"

#include "core/state/ProviderContainer.h"
#include "features/meetings/application/MeetingsController.h"
#include "features/reminders/data/RemindersApi.h"
#include "features/tasks/application/TasksController.h"

namespace kivo {

void refreshChatData(ProviderContainer &container)
{
    container.invalidate(remindersProvider);
    container.invalidate(taskSummaryProvider);
    invalidateTaskLists(container);
    container.invalidate(meetingSummaryProvider);
    invalidateMeetingLists(container);
    invalidatePersonalLists(container);
}

void invalidatePersonalLists(ProviderContainer &)
{
    // Wired to eventsProvider, notesProvider and habitsProvider together with the personal space.
}

} // namespace kivo
