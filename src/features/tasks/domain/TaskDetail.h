#pragma once

#include "core/json/JsonFwd.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace kivo {

// One entry of a task's history.
struct TaskEvent
{
    QString kind; // "created", "status_changed", "priority_changed", "reassigned" or another edit
    QString detail;
    QString actorName;
    QDateTime createdAt;

    static TaskEvent fromJson(const JsonReader &r);
    // The Spanish sentence for the event.
    QString label() const;
    bool operator==(const TaskEvent &) const = default;
};

// The answer of the detail request: the task's history. The answer must read as a whole task too.
struct TaskDetail
{
    std::vector<TaskEvent> events;

    static TaskDetail fromJson(const Json &j);
    bool operator==(const TaskDetail &) const = default;
};

} // namespace kivo
