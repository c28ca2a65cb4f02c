/*
 * Drops the cached reminders, task, meeting and personal data through the container, so that
 * whatever is being watched loads afresh. refreshChatData leaves its last step to
 * invalidatePersonalLists, which can also be called alone to reload just the personal space.
 */
#include "features/assistant/data/AssistantChatRefresh.h"

#include "core/state/ProviderContainer.h"
#include "features/meetings/application/MeetingsController.h"
#include "features/personal/data/PersonalApi.h"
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

void invalidatePersonalLists(ProviderContainer &container)
{
    container.invalidate(eventsProvider);
    container.invalidate(notesProvider);
    container.invalidate(habitsProvider);
}

} // namespace kivo
