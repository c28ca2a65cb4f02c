/*
 * Answers every question about a notice kind from one constant table, with the enum value itself
 * as the row index. For example, task has the value 2, so title() reads the third row and gives
 * "Nueva tarea".
 */
#include "features/companion/domain/MascotEvent.h"

namespace kivo {

namespace {

struct Row
{
    const char *name;
    MascotExpression::Value expression;
    const char *title;
    const char *message;
};

// Rows must stand in the declaration order of MascotEvent::Value. A surplus row does not compile,
// but a missing one would leave null texts and the face happy.
constexpr Row rows[MascotEvent::count] = {
    { "message", MascotExpression::message, "Mensaje nuevo", "Tienes un mensaje nuevo" },
    { "meeting", MascotExpression::meeting, "Reunión", "Tu reunión empieza pronto" },
    { "task", MascotExpression::task, "Nueva tarea", "Tienes una tarea nueva" },
    { "reminder", MascotExpression::reminder, "Recordatorio", "Tienes un recordatorio" },
    { "success", MascotExpression::completed, "Tarea completada", "¡Tarea completada!" },
    { "warning", MascotExpression::alert, "Alerta importante", "Algo necesita tu atención" },
};

} // namespace

MascotExpression MascotEvent::expression() const
{
    return rows[m_value].expression;
}

QString MascotEvent::title() const
{
    // Titles and messages hold accented letters, so they are read as UTF-8; the names are plain
    // ASCII.
    return QString::fromUtf8(rows[m_value].title);
}

QString MascotEvent::defaultMessage() const
{
    return QString::fromUtf8(rows[m_value].message);
}

QString MascotEvent::name() const
{
    return QString::fromLatin1(rows[m_value].name);
}

const std::array<MascotEvent, MascotEvent::count> &MascotEvent::all()
{
    static const std::array<MascotEvent, count> kinds { message, meeting, task, reminder, success, warning };
    return kinds;
}

} // namespace kivo
