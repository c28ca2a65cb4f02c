/*
 * Reads the service's JSON into the briefing values and words those values as Spanish sentences.
 * The briefing's reader hands each list element to the task or meeting reader, so a nested fault
 * surfaces from the same call. Both summaries use one counting helper and one closing sentence,
 * which keeps singular and plural forms in a single place.
 */
#include "features/briefing/domain/Briefing.h"

namespace kivo {

namespace {

// "1 tarea pendiente", "0 tareas pendientes": only exactly one takes the singular.
QString count(qint64 n, const char *singular, const char *plural)
{
    return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(n == 1 ? singular : plural);
}

QString overdueSentence(qint64 overdue)
{
    if (overdue == 0)
        return QString();
    // The leading space lets the callers append this straight after a finished sentence: 2 gives "
    // 2 tareas están vencidas.", and zero has already returned an empty string, so no stray space
    // is left behind.
    return QLatin1Char(' ') + count(overdue, "tarea está vencida", "tareas están vencidas") + QLatin1Char('.');
}

} // namespace

BriefingTask BriefingTask::fromJson(const JsonReader &r)
{
    BriefingTask t;
    t.title = r.string("title");
    t.dueAt = r.optMoment("due_at");
    // The flag is taken as the service sends it and is not worked out from dueAt.
    t.overdue = r.boolean("overdue");
    (void)r.string("priority");
    return t;
}

BriefingMeeting BriefingMeeting::fromJson(const JsonReader &r)
{
    return BriefingMeeting { r.string("title"), r.moment("starts_at") };
}

Briefing Briefing::fromJson(const JsonReader &r)
{
    Briefing b;
    b.greeting = r.string("greeting");
    b.name = r.string("name");
    b.pendingTasks = r.integer("pending_tasks");
    b.overdueTasks = r.integer("overdue_tasks");
    b.priorityTasks = r.list("priority_tasks", [](const JsonReader &t) { return BriefingTask::fromJson(t); });
    b.meetingsToday = r.list("meetings_today", [](const JsonReader &m) { return BriefingMeeting::fromJson(m); });
    b.unreadMessages = r.integer("unread_messages");
    return b;
}

QString Briefing::summary() const
{
    return QStringLiteral("Tienes ") + count(pendingTasks, "tarea pendiente", "tareas pendientes")
        + QStringLiteral(", ") + count(qint64(meetingsToday.size()), "reunión hoy", "reuniones hoy")
        + QStringLiteral(" y ") + count(unreadMessages, "mensaje sin leer", "mensajes sin leer") + QLatin1Char('.')
        + overdueSentence(overdueTasks);
}

QString Briefing::personalSummary() const
{
    return QStringLiteral("Tienes ") + count(pendingTasks, "tarea pendiente", "tareas pendientes") + QLatin1Char('.')
        + overdueSentence(overdueTasks);
}

} // namespace kivo
