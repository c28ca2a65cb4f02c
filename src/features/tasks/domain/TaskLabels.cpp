#include "features/tasks/domain/TaskLabels.h"

#include "features/tasks/domain/Task.h"

#include <QStringList>

namespace kivo {

namespace {

// Written digit by digit: a long list formats one of these per row it measures.
void appendTwoDigits(QString &out, int n)
{
    out += QChar(char16_t(u'0' + n / 10 % 10));
    out += QChar(char16_t(u'0' + n % 10));
}

} // namespace

QString dueLabel(const QDateTime &moment, const QDateTime &now)
{
    const QDateTime local = moment.toLocalTime();
    const QDate day = local.date();
    // Counted on dates, so a 23- or 25-hour day still counts as one.
    const qint64 days = (now.timeSpec() == Qt::LocalTime ? now : now.toLocalTime()).date().daysTo(day);
    QString out;
    out.reserve(16);
    if (days == 0) {
        out += QStringLiteral("Hoy, ");
    } else if (days == 1) {
        out += QStringLiteral("Mañana, ");
    } else {
        appendTwoDigits(out, day.day());
        out += QLatin1Char('/');
        appendTwoDigits(out, day.month());
        out += QStringLiteral(", ");
    }
    const QTime t = local.time();
    appendTwoDigits(out, t.hour());
    out += QLatin1Char(':');
    appendTwoDigits(out, t.minute());
    return out;
}

QString assigneesLabel(const Task &task)
{
    QStringList names;
    for (const TaskAssignee &a : task.assignees)
        names << a.displayName;
    return names.join(QStringLiteral(", "));
}

} // namespace kivo
