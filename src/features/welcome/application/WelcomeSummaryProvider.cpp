#include "features/welcome/application/WelcomeSummaryProvider.h"

#include "features/meetings/application/MeetingsController.h"
#include "features/tasks/application/TasksController.h"

#include <algorithm>

namespace kivo {

namespace {

QCoro::Task<WelcomeSummary> loadSummary(Ref ref)
{
    WelcomeSummary summary;
    // Both APIs are read before the first wait: nothing of ref is used once the load is suspended.
    std::shared_ptr<TasksApi> tasks;
    std::shared_ptr<MeetingsApi> meetings;
    try {
        tasks = ref.read(tasksApiProvider);
    } catch (...) {
    }
    try {
        meetings = ref.read(meetingsApiProvider);
    } catch (...) {
    }
    // Any failure, not only a service's: a wrong-typed answer must not leave the card loading.
    try {
        if (tasks)
            summary.pendingTasks = (co_await tasks->summary()).pending;
    } catch (...) {
        summary.pendingTasks.reset();
    }
    try {
        if (meetings) {
            std::vector<Meeting> list = co_await meetings->list(MeetingView::upcoming);
            std::erase_if(list, [](const Meeting &m) { return m.cancelled; });
            const auto first = std::min_element(list.begin(), list.end(),
                [](const Meeting &a, const Meeting &b) { return a.startsAt < b.startsAt; });
            if (first != list.end()) {
                summary.nextMeetingTitle = first->title;
                summary.nextMeetingAt = first->startsAt.toLocalTime();
            }
            summary.meetingsLoaded = true;
        }
    } catch (...) {
        summary.meetingsLoaded = false;
        summary.nextMeetingTitle.reset();
        summary.nextMeetingAt.reset();
    }
    co_return summary;
}

} // namespace

const QueryProvider<WelcomeSummary> welcomeSummaryProvider(
    Keep::AutoRelease, "welcomeSummaryProvider", [](Ref ref) { return loadSummary(std::move(ref)); });

} // namespace kivo
