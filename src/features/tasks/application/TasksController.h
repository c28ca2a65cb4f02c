#pragma once

#include "core/state/ProviderContainer.h"
#include "features/session/application/ViewListController.h"
#include "features/tasks/data/TasksApi.h"

#include <memory>
#include <vector>

namespace kivo {

// The task list of one view and the one way to change tasks. Each change sends, reloads the view's
// list, publishes it without a loading state and lets the counters load again.
class TasksController : public ViewListController<Task, TasksApi, TaskView>
{
public:
    TasksController(Ref ref, TaskView view, Value initial);

    // Each fails with the send's failure (nothing changed); once the send went through, a failed
    // reload comes back in the outcome instead.
    QCoro::Task<ChangeOutcome<>> create(TaskDraft draft);
    QCoro::Task<ChangeOutcome<>> edit(Task task, TaskDraft draft);
    QCoro::Task<ChangeOutcome<>> setStatus(Task task, TaskStatus status);
    QCoro::Task<ChangeOutcome<>> remove(Task task);
};

extern const Provider<std::shared_ptr<TasksApi>> tasksApiProvider;
extern const QueryProvider<TaskSummary> taskSummaryProvider;
extern const QueryProvider<std::vector<MemberLoad>> workloadProvider;
extern const QueryProviderFamily<TaskDetail, QString> taskDetailProvider;
extern const NotifierProviderFamily<TasksController, TaskView> tasksControllerProvider;

// Invalidates the list of every view: the watched ones load again, the others are released.
void invalidateTaskLists(ProviderContainer &container);

} // namespace kivo
