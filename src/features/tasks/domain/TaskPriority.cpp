#include "features/tasks/domain/TaskPriority.h"

#include "core/theme/AppPalette.h"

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
    return {};
}

QColor colorIn(TaskPriority priority, const QWidget *context)
{
    const AppPalette palette = AppPalette::of(context);
    switch (priority) {
    case TaskPriority::low:
        return palette.background.lightnessF() < 0.5 ? QColor(0xFF6EE7B7u) : QColor(0xFF047857u);
    case TaskPriority::medium:
        return palette.warning;
    case TaskPriority::high:
        return palette.danger;
    }
    return palette.text;
}

TaskPriority parseTaskPriority(const QString &text)
{
    return JsonReader(toJson(text), QStringLiteral("priority")).asEnum(taskPriorityWires);
}

} // namespace kivo
