#pragma once

#include "core/json/JsonFwd.h"
#include "features/tasks/domain/TaskPriority.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace kivo {

// What the task form produces and what creating and editing send.
struct TaskDraft
{
    QString title;
    QString description;
    TaskPriority priority = TaskPriority::medium;
    std::optional<QDateTime> dueAt;
    std::vector<QString> assigneeIds;

    // Exactly "title", "description", "priority", "due_at" (UTC, or null) and "assignee_ids", in order.
    Json toJson() const;
    bool operator==(const TaskDraft &) const = default;
};

} // namespace kivo
