#pragma once

#include "core/json/JsonReader.h"

#include <QString>

namespace kivo {

// The priority of a task, in index order.
enum class TaskPriority { low, medium, high };

extern const EnumTable<TaskPriority> taskPriorityWires;

QString wire(TaskPriority priority);
QString label(TaskPriority priority);
// The value whose wire string equals the text exactly; any other text throws ReadError.
TaskPriority parseTaskPriority(const QString &text);

} // namespace kivo
