/*
 * Gives each list view its wire string and its Spanish title; neither switch has a default, so a
 * compiler can warn when a view is added without a text.
 */
#include "features/tasks/domain/TaskView.h"

namespace kivo {

QString wire(TaskView view)
{
    switch (view) {
    case TaskView::all:
        return QStringLiteral("all");
    case TaskView::pending:
        return QStringLiteral("pending");
    case TaskView::completed:
        return QStringLiteral("completed");
    case TaskView::priority:
        return QStringLiteral("priority");
    case TaskView::mine:
        return QStringLiteral("mine");
    }
    // Reached only by a value cast from outside the enum; the string is then null.
    return {};
}

QString label(TaskView view)
{
    switch (view) {
    case TaskView::all:
        return QStringLiteral("Todas las tareas");
    case TaskView::pending:
        return QStringLiteral("Pendientes");
    case TaskView::completed:
        return QStringLiteral("Completadas");
    case TaskView::priority:
        return QStringLiteral("Prioritarias");
    case TaskView::mine:
        return QStringLiteral("Asignadas a mí");
    }
    return {};
}

} // namespace kivo
