/*
 * Maps task operations to HTTP requests. Each method awaits authorize() first and then sends one
 * request with the client and token it returned, so a failure there stops the operation before the
 * request goes out. Reads parse the answer into domain types, while writes discard it, which is
 * why the controller reloads the list to see the result.
 */
#include "features/tasks/data/TasksApi.h"

#include "core/network/ApiClient.h"
#include "core/network/PathSegment.h"

namespace kivo {

QCoro::Task<std::vector<Task>> TasksApi::list(TaskView view) const
{
    const Authorized a = co_await authorize();
    // The view name is a fixed word, as in "/tasks?view=pending", so it is appended without
    // pathSegment(), unlike the ids below.
    const auto result = co_await a.client->get(QStringLiteral("/tasks?view=") + wire(view), a.token);
    co_return Task::listFromJson(answerOrNull(result));
}

QCoro::Task<TaskSummary> TasksApi::summary() const
{
    const Authorized a = co_await authorize();
    const auto result = co_await a.client->get(QStringLiteral("/tasks/summary"), a.token);
    co_return TaskSummary::fromJson(answerOrNull(result));
}

QCoro::Task<std::vector<MemberLoad>> TasksApi::workload() const
{
    const Authorized a = co_await authorize();
    const auto result = co_await a.client->get(QStringLiteral("/tasks/workload"), a.token);
    co_return MemberLoad::listFromJson(answerOrNull(result));
}

QCoro::Task<TaskDetail> TasksApi::detail(QString taskId) const
{
    const Authorized a = co_await authorize();
    const auto result = co_await a.client->get(QStringLiteral("/tasks/") + pathSegment(taskId), a.token);
    co_return TaskDetail::fromJson(answerOrNull(result));
}

QCoro::Task<> TasksApi::create(TaskDraft draft) const
{
    const Authorized a = co_await authorize();
    PostOptions options;
    options.body = draft.toJson();
    options.token = a.token;
    co_await a.client->post(QStringLiteral("/tasks"), std::move(options));
}

QCoro::Task<> TasksApi::update(QString taskId, TaskDraft draft) const
{
    const Authorized a = co_await authorize();
    // The draft serialises all its fields, so an edit sends unchanged values as well, and a
    // missing due date goes out as null.
    co_await a.client->patch(QStringLiteral("/tasks/") + pathSegment(taskId), draft.toJson(), a.token);
}

QCoro::Task<> TasksApi::setStatus(QString taskId, TaskStatus status) const
{
    const Authorized a = co_await authorize();
    Json body = Json::object();
    body["status"] = toJson(wire(status));
    PostOptions options;
    options.body = body;
    options.token = a.token;
    // Status has its own POST path: id 42 gives "/tasks/42/status".
    co_await a.client->post(
        QStringLiteral("/tasks/") + pathSegment(taskId) + QStringLiteral("/status"), std::move(options));
}

QCoro::Task<> TasksApi::remove(QString taskId) const
{
    const Authorized a = co_await authorize();
    co_await a.client->del(QStringLiteral("/tasks/") + pathSegment(taskId), a.token);
}

} // namespace kivo
