#include "features/tasks/data/TasksApi.h"

#include "core/network/ApiClient.h"
#include "core/network/PathSegment.h"
#include "features/auth/data/TokenStore.h"

namespace kivo {

TasksApi::TasksApi(std::shared_ptr<const ApiClient> client, std::shared_ptr<TokenStore> tokens)
    : m_client(std::move(client)), m_tokens(std::move(tokens))
{ }

QCoro::Task<QString> TasksApi::token() const
{
    return requireToken(m_tokens);
}

QCoro::Task<std::vector<Task>> TasksApi::list(TaskView view) const
{
    const QString t = co_await token();
    const auto result = co_await m_client->get(QStringLiteral("/tasks?view=") + wire(view), t);
    co_return Task::listFromJson(answerOrNull(result));
}

QCoro::Task<TaskSummary> TasksApi::summary() const
{
    const QString t = co_await token();
    const auto result = co_await m_client->get(QStringLiteral("/tasks/summary"), t);
    co_return TaskSummary::fromJson(answerOrNull(result));
}

QCoro::Task<std::vector<MemberLoad>> TasksApi::workload() const
{
    const QString t = co_await token();
    const auto result = co_await m_client->get(QStringLiteral("/tasks/workload"), t);
    co_return MemberLoad::listFromJson(answerOrNull(result));
}

QCoro::Task<TaskDetail> TasksApi::detail(QString taskId) const
{
    const QString t = co_await token();
    const auto result = co_await m_client->get(QStringLiteral("/tasks/") + pathSegment(taskId), t);
    co_return TaskDetail::fromJson(answerOrNull(result));
}

QCoro::Task<> TasksApi::create(TaskDraft draft) const
{
    const QString t = co_await token();
    PostOptions options;
    options.body = draft.toJson();
    options.token = t;
    co_await m_client->post(QStringLiteral("/tasks"), std::move(options));
}

QCoro::Task<> TasksApi::update(QString taskId, TaskDraft draft) const
{
    const QString t = co_await token();
    co_await m_client->patch(QStringLiteral("/tasks/") + pathSegment(taskId), draft.toJson(), t);
}

QCoro::Task<> TasksApi::setStatus(QString taskId, TaskStatus status) const
{
    const QString t = co_await token();
    Json body = Json::object();
    body["status"] = toJson(wire(status));
    PostOptions options;
    options.body = body;
    options.token = t;
    co_await m_client->post(
        QStringLiteral("/tasks/") + pathSegment(taskId) + QStringLiteral("/status"), std::move(options));
}

QCoro::Task<> TasksApi::remove(QString taskId) const
{
    const QString t = co_await token();
    co_await m_client->del(QStringLiteral("/tasks/") + pathSegment(taskId), t);
}

} // namespace kivo
