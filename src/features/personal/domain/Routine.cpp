/*
 * Reads routines from JSON and formats their weekly schedule as text.
 */
#include "features/personal/domain/Routine.h"

#include <QStringList>

#include <limits>

namespace kivo {

// Day 1 is "L" and day 7 is "D"; the check keeps 0 or 8 from indexing outside the table.
QString weekdayLetter(int day)
{
    static const char *const letters[] = { "L", "M", "X", "J", "V", "S", "D" };
    if (day < 1 || day > 7)
        return QStringLiteral("?");
    return QString::fromLatin1(letters[day - 1]);
}

// Days 1 and 3 at "07:30" give "L X · 07:30", in stored order.
QString Routine::schedule() const
{
    QStringList letters;
    letters.reserve(qsizetype(days.size()));
    for (int d : days)
        letters << weekdayLetter(d);
    return letters.join(QLatin1Char(' ')) + QStringLiteral(" · ") + atTime;
}

Routine Routine::fromJson(const JsonReader &r)
{
    Routine out;
    out.id = r.string("id");
    out.name = r.string("name");
    out.days = r.list("days", [](const JsonReader &d) {
        // Checked as 64 bits before narrowing, so 2147483648 fails instead of wrapping; a 9 passes
        // and shows as "?".
        const qint64 v = d.asInt();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            d.fail(QStringLiteral("integer out of range"));
        return int(v);
    });
    out.atTime = r.string("at_time");
    return out;
}

std::vector<Routine> Routine::listFromJson(const Json &j)
{
    return JsonReader(j).asList([](const JsonReader &r) { return Routine::fromJson(r); });
}

} // namespace kivo
