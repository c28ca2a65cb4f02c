#pragma once

#include "features/tasks/domain/TaskPriority.h"

#include <QColor>

class QWidget;

namespace kivo {

// The priority's colour in the theme the widget is drawn in: low a fixed green (lighter on a dark
// theme), medium the palette's warning colour, high its danger colour.
QColor colorIn(TaskPriority priority, const QWidget *context);

} // namespace kivo
