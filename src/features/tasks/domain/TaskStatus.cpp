/*
 * Turns a task status into its wire string and its Spanish label, and text back into a status.
 */
#include "features/tasks/domain/TaskStatus.h"

namespace kivo {

const EnumTable<TaskStatus> taskStatusWires = {
    { TaskStatus::pending, "pending" },
    { TaskStatus::inProgress, "in_progress" },
    { TaskStatus::completed, "completed" },
};

QString wire(TaskStatus status)
{
    return QString::fromLatin1(enumToWire(taskStatusWires, status));
}

QString label(TaskStatus status)
{
    switch (status) {
    case TaskStatus::pending:
        return QStringLiteral("Pendiente");
    case TaskStatus::inProgress:
        return QStringLiteral("En progreso");
    case TaskStatus::completed:
        return QStringLiteral("Completada");
    }
    return {};
}

TaskStatus parseTaskStatus(const QString &text)
{
    // The text is wrapped as a JSON value so that it goes through the same table lookup as a field
    // of an answer.
    return JsonReader(toJson(text), QStringLiteral("status")).asEnum(taskStatusWires);
}

} // namespace kivo
