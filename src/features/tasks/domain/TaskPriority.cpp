/*
 * Gives each task priority its wire string and its Spanish label, and reads a wire string back;
 * writing and parsing share one table, so an entry changed there changes both directions.
 */
#include "features/tasks/domain/TaskPriority.h"

namespace kivo {

const EnumTable<TaskPriority> taskPriorityWires = {
    { TaskPriority::low, "low" },
    { TaskPriority::medium, "medium" },
    { TaskPriority::high, "high" },
};

QString wire(TaskPriority priority)
{
    return QString::fromLatin1(enumToWire(taskPriorityWires, priority));
}

QString label(TaskPriority priority)
{
    switch (priority) {
    case TaskPriority::low:
        return QStringLiteral("Baja");
    case TaskPriority::medium:
        return QStringLiteral("Media");
    case TaskPriority::high:
        return QStringLiteral("Alta");
    }
    // Reached only by a value outside the enum.
    return {};
}

TaskPriority parseTaskPriority(const QString &text)
{
    return JsonReader(toJson(text), QStringLiteral("priority")).asEnum(taskPriorityWires);
}

} // namespace kivo
