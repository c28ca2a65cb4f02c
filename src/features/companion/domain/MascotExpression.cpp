/*
 * Holds the fixed facts about each face in one constant table and reads them by using the enum
 * value as the row index. stem(), motion() and name() each take one column, and asset() builds its
 * path on stem(). fromStem() goes the other way and searches the same table, so a stem changed
 * there changes both directions together.
 */
#include "features/companion/domain/MascotExpression.h"

namespace kivo {

namespace {

// One face's facts: name is the enumerator's own spelling, while stem is the picture's file name,
// written without accents or spaces ("sin_conexion").
struct ExpressionRow
{
    const char *name;
    const char *stem;
    MascotMotion motion;
};

using M = MascotMotion;

// In declaration order of MascotExpression::Value.
constexpr ExpressionRow expressionRows[MascotExpression::count] = {
    { "happy", "feliz", M::idle },
    { "excited", "emocionado", M::hop },
    { "surprised", "sorprendido", M::shake },
    { "calm", "relajado", M::idle },
    { "thinking", "pensando", M::pulse },
    { "attentive", "atento", M::idle },
    { "content", "contento", M::idle },
    { "confused", "confundido", M::idle },
    { "analyzing", "analizando", M::pulse },
    { "approved", "aprobado", M::hop },
    { "alert", "alerta", M::shake },
    { "reminder", "recordatorio", M::nudge },
    { "message", "mensaje", M::slideIn },
    { "meeting", "reunion", M::sway },
    { "task", "tarea", M::nudge },
    { "completed", "completado", M::hop },
    { "resting", "descanso", M::breathe },
    { "coffee", "cafe", M::sway },
    { "working", "trabajando", M::pulse },
    { "studying", "estudiando", M::pulse },
    { "night", "noche", M::breathe },
    { "document", "documento", M::nudge },
    { "note", "nota", M::nudge },
    { "sales", "ventas", M::nudge },
    { "report", "reporte", M::nudge },
    { "team", "equipo", M::sway },
    { "calendar", "calendario", M::nudge },
    { "alarm", "alarma", M::shake },
    { "routine", "rutina", M::sway },
    { "goal", "meta", M::hop },
    { "achievement", "logro", M::hop },
    { "plan", "plan", M::hop },
    { "offline", "sin_conexion", M::shake },
    { "serverError", "error_servidor", M::shake },
    { "warning", "advertencia", M::shake },
    { "update", "actualizacion", M::pulse },
    { "security", "seguridad", M::pulse },
    { "loading", "cargando", M::pulse },
    { "webSearch", "buscando_web", M::pulse },
    { "ai", "ia", M::pulse },
    { "doNotDisturb", "no_molestar", M::breathe },
};

} // namespace

QString MascotExpression::stem() const
{
    // No range check is made: m_value must be below count, which holds for a value taken from the
    // enumerators. offline, for example, is 32 and reads the row with "sin_conexion".
    return QString::fromLatin1(expressionRows[m_value].stem);
}

QString MascotExpression::asset() const
{
    return QStringLiteral("assets/mascot/official/") + stem() + QStringLiteral(".png");
}

MascotMotion MascotExpression::motion() const
{
    return expressionRows[m_value].motion;
}

QString MascotExpression::name() const
{
    return QString::fromLatin1(expressionRows[m_value].name);
}

const std::array<MascotExpression, MascotExpression::count> &MascotExpression::all()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid for
    // later callers.
    static const auto faces = [] {
        std::array<MascotExpression, count> a {};
        for (int i = 0; i < count; ++i)
            a[size_t(i)] = MascotExpression(Value(i));
        return a;
    }();
    return faces;
}

// Compares the stem exactly, including case, and returns the first match. "error_servidor" gives
// serverError, but the member name "serverError" gives nullopt, as does any other text that is not
// a stem.
std::optional<MascotExpression> MascotExpression::fromStem(const QString &stem)
{
    for (int i = 0; i < count; ++i) {
        if (stem == QLatin1String(expressionRows[i].stem))
            return MascotExpression(Value(i));
    }
    return std::nullopt;
}

} // namespace kivo
