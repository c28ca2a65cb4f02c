/*
 * Reads member workloads from JSON and words their counts in Spanish.
 */
#include "features/tasks/domain/MemberLoad.h"

#include <QStringList>

namespace kivo {

const EnumTable<LoadLevel> loadLevelNames = {
    { LoadLevel::free, "free" },
    { LoadLevel::busy, "busy" },
    { LoadLevel::saturated, "saturated" },
};

MemberLoad MemberLoad::fromJson(const JsonReader &r)
{
    // Values are matched to fields by position; the three counts share a type, so swapping two
    // would still compile and show wrong numbers.
    return MemberLoad { r.string("user_id"), r.string("display_name"), r.integer("open"),
        r.integer("overdue"), r.integer("due_soon"), r.enumeration("level", loadLevelNames) };
}

std::vector<MemberLoad> MemberLoad::listFromJson(const Json &j)
{
    return JsonReader(j).asList([](const JsonReader &r) { return MemberLoad::fromJson(r); });
}

QString MemberLoad::detail() const
{
    QStringList parts;
    // The open count is always present, even as "0 pendientes", while zero overdue or due-soon
    // counts are left out: 1, 0 and 1 give "1 pendiente, 1 vence esta semana".
    parts << (open == 1 ? QStringLiteral("1 pendiente")
                        : QString::number(open) + QStringLiteral(" pendientes"));
    if (overdue > 0)
        parts << (overdue == 1 ? QStringLiteral("1 vencida")
                               : QString::number(overdue) + QStringLiteral(" vencidas"));
    if (dueSoon > 0)
        parts << (dueSoon == 1 ? QStringLiteral("1 vence esta semana")
                               : QString::number(dueSoon) + QStringLiteral(" vencen esta semana"));
    return parts.join(QStringLiteral(", "));
}

} // namespace kivo
