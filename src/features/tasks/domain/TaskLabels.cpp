#include "features/tasks/domain/TaskLabels.h"

#include "features/tasks/domain/Task.h"

#include <QStringList>

namespace kivo {

namespace {

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

QString dueLabel(const QDateTime &moment, const QDateTime &now)
{
    const QDateTime local = moment.toLocalTime();
    const QTime t = local.time();
    const QString time = twoDigits(t.hour()) + QLatin1Char(':') + twoDigits(t.minute());
    // Counted on dates, so a 23- or 25-hour day still counts as one.
    const qint64 days = now.toLocalTime().date().daysTo(local.date());
    if (days == 0)
        return QStringLiteral("Hoy, ") + time;
    if (days == 1)
        return QStringLiteral("Mañana, ") + time;
    const QDate d = local.date();
    return twoDigits(d.day()) + QLatin1Char('/') + twoDigits(d.month()) + QStringLiteral(", ") + time;
}

QString assigneesLabel(const Task &task)
{
    QStringList names;
    for (const TaskAssignee &a : task.assignees)
        names << a.displayName;
    return names.join(QStringLiteral(", "));
}

} // namespace kivo
