#pragma once

#include "core/json/JsonReader.h"
#include "features/tasks/domain/TaskPriority.h"
#include "features/tasks/domain/TaskStatus.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace kivo {

// One person responsible for a task; the id is a member's id.
struct TaskAssignee
{
    QString id;
    QString displayName;

    static TaskAssignee fromJson(const JsonReader &r);
    bool operator==(const TaskAssignee &) const = default;
};

// One task as the service sends it; moments are held in local time.
struct Task
{
    QString id;
    QString title;
    QString description;
    TaskPriority priority = TaskPriority::medium;
    TaskStatus status = TaskStatus::pending;
    std::optional<QDateTime> dueAt;
    std::vector<TaskAssignee> assignees;
    bool canEdit = false;
    bool canChangeStatus = false;

    // Strict: a missing key, a wrong type or an unknown status or priority throws ReadError.
    static Task fromJson(const JsonReader &r);
    static Task fromJson(const Json &j) { return fromJson(JsonReader(j)); }
    static std::vector<Task> listFromJson(const Json &j);

    // Open and due strictly before now.
    bool isOverdue(const QDateTime &now) const;

    bool operator==(const Task &) const = default;
};

} // namespace kivo
