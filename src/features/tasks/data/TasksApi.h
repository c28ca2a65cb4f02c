#pragma once

#include "features/session/data/BearerApi.h"
#include "features/tasks/domain/MemberLoad.h"
#include "features/tasks/domain/Task.h"
#include "features/tasks/domain/TaskDetail.h"
#include "features/tasks/domain/TaskDraft.h"
#include "features/tasks/domain/TaskSummary.h"
#include "features/tasks/domain/TaskView.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace kivo {

// The client of "/tasks". Every operation reads the stored token first; without one it fails with
// "not_authenticated" and sends nothing. Answers are read strictly (ReadError on any fault).
class TasksApi final : public BearerApi
{
public:
    using BearerApi::BearerApi;

    QCoro::Task<std::vector<Task>> list(TaskView view) const;
    QCoro::Task<TaskSummary> summary() const;
    QCoro::Task<std::vector<MemberLoad>> workload() const;
    QCoro::Task<TaskDetail> detail(QString taskId) const;
    QCoro::Task<> create(TaskDraft draft) const;
    QCoro::Task<> update(QString taskId, TaskDraft draft) const;
    QCoro::Task<> setStatus(QString taskId, TaskStatus status) const;
    QCoro::Task<> remove(QString taskId) const;

private:
};

} // namespace kivo
