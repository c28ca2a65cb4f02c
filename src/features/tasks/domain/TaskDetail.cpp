/*
 * Reads a task's history from the detail answer and words each event in Spanish.
 */
#include "features/tasks/domain/TaskDetail.h"

#include "features/tasks/domain/Task.h"

namespace kivo {

TaskEvent TaskEvent::fromJson(const JsonReader &r)
{
    return TaskEvent { r.string("kind"), r.string("detail"), r.string("actor_name"), r.moment("created_at") };
}

QString TaskEvent::label() const
{
    if (kind == QLatin1String("created"))
        return QStringLiteral("Creó la tarea");
    if (kind == QLatin1String("status_changed"))
        return QStringLiteral("Cambió el estado a ") + detail;
    if (kind == QLatin1String("priority_changed"))
        return QStringLiteral("Cambió la prioridad");
    if (kind == QLatin1String("reassigned"))
        return QStringLiteral("Asignó a ") + detail;
    // Any kind not matched above, including one the app does not know, reads as a general edit.
    return QStringLiteral("Editó la tarea");
}

TaskDetail TaskDetail::fromJson(const Json &j)
{
    // The same object holds the task's fields and its events; the task is parsed only so that a
    // malformed one throws, then dropped.
    const JsonReader r(j);
    (void)Task::fromJson(r);
    return TaskDetail { r.list("events", [](const JsonReader &e) { return TaskEvent::fromJson(e); }) };
}

} // namespace kivo
