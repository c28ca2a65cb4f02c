/*
 * Builds tasks from the service's JSON and decides when one is overdue.
 */
#include "features/tasks/domain/Task.h"

namespace kivo {

TaskAssignee TaskAssignee::fromJson(const JsonReader &r)
{
    return TaskAssignee { r.string("id"), r.string("display_name") };
}

Task Task::fromJson(const JsonReader &r)
{
    Task t;
    t.id = r.string("id");
    t.title = r.string("title");
    t.description = r.string("description");
    t.priority = r.enumeration("priority", taskPriorityWires);
    t.status = r.enumeration("status", taskStatusWires);
    // A task may have no due date, so this is the one field read as optional.
    t.dueAt = r.optMoment("due_at");
    t.assignees = r.list("assignees", [](const JsonReader &a) { return TaskAssignee::fromJson(a); });
    t.canEdit = r.boolean("can_edit");
    t.canChangeStatus = r.boolean("can_change_status");
    return t;
}

std::vector<Task> Task::listFromJson(const Json &j)
{
    return JsonReader(j).asList([](const JsonReader &r) { return Task::fromJson(r); });
}

bool Task::isOverdue(const QDateTime &now) const
{
    // A missing due date or a completed status rules out overdue; a task due exactly at now is not
    // overdue yet, since the comparison is strict.
    if (!dueAt || status == TaskStatus::completed)
        return false;
    return *dueAt < now;
}

} // namespace kivo
