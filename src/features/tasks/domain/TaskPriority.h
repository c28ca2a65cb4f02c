#pragma once

#include "core/json/JsonReader.h"

#include <QColor>
#include <QString>

class QWidget;

namespace kivo {

// The priority of a task, in index order.
enum class TaskPriority { low, medium, high };

extern const EnumTable<TaskPriority> taskPriorityWires;

QString wire(TaskPriority priority);
QString label(TaskPriority priority);
// The value whose wire string equals the text exactly; any other text throws ReadError.
TaskPriority parseTaskPriority(const QString &text);
// The priority's colour in the theme the widget is drawn in: low a fixed green (lighter on a dark
// theme), medium the palette's warning colour, high its danger colour.
QColor colorIn(TaskPriority priority, const QWidget *context);

} // namespace kivo
