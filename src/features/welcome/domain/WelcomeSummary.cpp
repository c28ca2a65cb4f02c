/*
 * Turns the summary and a given time into the Spanish lines the card shows, keeping no state. Both
 * line functions ask first whether there is a summary, then whether their half loaded, and only
 * then read a value, so no empty optional is dereferenced.
 */
#include "features/welcome/domain/WelcomeSummary.h"

namespace kivo {

QString pendingTasksLabel(const std::optional<WelcomeSummary> &summary)
{
    if (!summary)
        return QStringLiteral("Cargando…");
    if (!summary->pendingTasks)
        return QStringLiteral("No se pudieron cargar tus tareas");
    const qint64 n = *summary->pendingTasks;
    if (n == 0)
        return QStringLiteral("No tienes tareas pendientes");
    if (n == 1)
        return QStringLiteral("1 tarea pendiente");
    return QString::number(n) + QStringLiteral(" tareas pendientes");
}

QString nextMeetingLabel(const std::optional<WelcomeSummary> &summary, const QDateTime &now)
{
    if (!summary)
        return QStringLiteral("Cargando…");
    if (!summary->meetingsLoaded)
        return QStringLiteral("No se pudieron cargar tus reuniones");
    if (summary->nextMeetingTitle && summary->nextMeetingAt)
        return *summary->nextMeetingTitle + QStringLiteral(" · ") + meetingTimeLabel(*summary->nextMeetingAt, now);
    return QStringLiteral("Sin reuniones próximas");
}

QString meetingTimeLabel(const QDateTime &at, const QDateTime &now)
{
    const QDateTime local = at.toLocalTime();
    const QString time = local.time().toString(QStringLiteral("HH:mm"));
    // Midnight decides, not elapsed time: from 31 May 23:50 to 1 June 00:10 the count is 1 and
    // reads "mañana 00:10". An earlier date gives a negative count and takes the numeric form.
    const qint64 days = now.toLocalTime().date().daysTo(local.date());
    if (days == 0)
        return QStringLiteral("hoy ") + time;
    if (days == 1)
        return QStringLiteral("mañana ") + time;
    return QStringLiteral("%1/%2 %3").arg(local.date().day()).arg(local.date().month()).arg(time);
}

} // namespace kivo
