/*
 * Turns task changes into API calls and defines the providers for the list, the summary, the
 * workload and the detail. A change method hands its request to change(), which awaits it, fetches
 * the view's list again and then invalidates taskSummaryProvider. The list is not edited in place,
 * so what gets published after a change is the server's answer. change() does not touch the
 * workload and detail queries.
 */
#include "features/tasks/application/TasksController.h"

#include "core/async/Launch.h"
#include "core/network/ApiClientProvider.h"
#include "features/session/data/TokenStoreProvider.h"

namespace kivo {

// Both providers are defined further down; the base only binds references here and reads them
// later, so they must outlive the controller.
TasksController::TasksController(Ref ref, TaskView view, Value initial)
    : ViewListController(std::move(ref), view, std::move(initial), tasksApiProvider, taskSummaryProvider)
{ }

QCoro::Task<ChangeOutcome<>> TasksController::create(TaskDraft draft)
{
    return change(api()->create(std::move(draft)));
}

QCoro::Task<ChangeOutcome<>> TasksController::edit(Task task, TaskDraft draft)
{
    return change(api()->update(task.id, std::move(draft)));
}

QCoro::Task<ChangeOutcome<>> TasksController::setStatus(Task task, TaskStatus status)
{
    return change(api()->setStatus(task.id, status));
}

QCoro::Task<ChangeOutcome<>> TasksController::remove(Task task)
{
    return change(api()->remove(task.id));
}

const Provider<std::shared_ptr<TasksApi>> tasksApiProvider(Keep::Kept, "tasksApiProvider", [](Ref &ref) {
    return std::make_shared<TasksApi>(ref.watch(apiClientProvider), ref.watch(tokenStoreProvider));
});

const QueryProvider<TaskSummary> taskSummaryProvider(
    Keep::AutoRelease, "taskSummaryProvider", [](Ref ref) -> QCoro::Task<TaskSummary> {
        // The local pointer keeps the API object alive while the request is suspended.
        const auto api = ref.read(tasksApiProvider);
        co_return co_await api->summary();
    });

const QueryProvider<std::vector<MemberLoad>> workloadProvider(
    Keep::AutoRelease, "workloadProvider", [](Ref ref) -> QCoro::Task<std::vector<MemberLoad>> {
        const auto api = ref.read(tasksApiProvider);
        co_return co_await api->workload();
    });

const QueryProviderFamily<TaskDetail, QString> taskDetailProvider(
    Keep::AutoRelease, "taskDetailProvider", [](Ref ref, QString taskId) -> QCoro::Task<TaskDetail> {
        const auto api = ref.read(tasksApiProvider);
        co_return co_await api->detail(taskId);
    });

const NotifierProviderFamily<TasksController, TaskView> tasksControllerProvider(
    Keep::AutoRelease, "tasksControllerProvider", [](Ref &ref, const TaskView &view) {
        auto controller
            = std::make_shared<TasksController>(ref, view, carriedState(ref, tasksControllerProvider(view)));
        // The constructor loads nothing; this call starts the first list request.
        controller->build();
        return controller;
    });

void invalidateTaskLists(ProviderContainer &container)
{
    // A view added to the enum must be added here too: the compiler will not notice the omission,
    // and that list would stay as it was.
    for (TaskView view :
        { TaskView::all, TaskView::pending, TaskView::completed, TaskView::priority, TaskView::mine })
        container.invalidate(tasksControllerProvider(view));
}

} // namespace kivo
