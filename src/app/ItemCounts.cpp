/*
 * Feeds the shell's counters from the features' providers, each through a small function that
 * turns the provider's value into the counter's own type.
 */
#include "app/ItemCounts.h"

#include "features/meetings/application/MeetingsController.h"
#include "features/messages/application/ThreadController.h"
#include "features/shell/presentation/ShellCounters.h"
#include "features/tasks/application/TasksController.h"

namespace kivo {

void installItemCounts()
{
    ShellCounters &counters = ShellCounters::bound();
    // The five numbers go in by position, so their order here must follow the fields of
    // TaskCounts.
    counters.tasks.bind(taskSummaryProvider,
        [](const TaskSummary &t) { return TaskCounts { t.all, t.pending, t.completed, t.priority, t.mine }; });
    counters.meetings.bind(meetingSummaryProvider, [](const MeetingSummary &m) { return MeetingCounts { m.upcoming }; });
    counters.unread.bind(unreadMessagesProvider, [](qint64 unread) { return unread; });
}

} // namespace kivo
