#pragma once

#include <QString>

namespace kivo {

// The task list views, in index order; the wire string is the "view" query of the list request.
enum class TaskView { all, pending, completed, priority, mine };

QString wire(TaskView view);
// Carried for completeness; the screens take their titles from the shell items.
QString label(TaskView view);

} // namespace kivo
