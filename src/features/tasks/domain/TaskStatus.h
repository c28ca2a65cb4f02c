#pragma once

#include "core/json/JsonReader.h"

#include <QString>

namespace kivo {

// The state of a task, in index order.
enum class TaskStatus { pending, inProgress, completed };

extern const EnumTable<TaskStatus> taskStatusWires;

QString wire(TaskStatus status);
QString label(TaskStatus status);
// The value whose wire string equals the text exactly; any other text throws ReadError.
TaskStatus parseTaskStatus(const QString &text);

} // namespace kivo
