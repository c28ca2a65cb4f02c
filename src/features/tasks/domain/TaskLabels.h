#pragma once

#include <QDateTime>
#include <QString>

namespace kivo {

struct Task;

// A moment against now by calendar days, both in local time: "Hoy, 09:05", "Mañana, 18:30" or
// "07/03, 07:00" (never the year).
QString dueLabel(const QDateTime &moment, const QDateTime &now);
// The display names of the task's assignees joined with ", "; "" when there are none.
QString assigneesLabel(const Task &task);

} // namespace kivo
