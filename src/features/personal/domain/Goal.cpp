#include "features/personal/domain/Goal.h"

namespace kivo {

Goal Goal::fromJson(const JsonReader &r)
{
    // The service writes a plain date or a date-time; anything else means a broken answer.
    if (const auto target = r.opt("target_date")) {
        const QString text = target->asString();
        if (!parseDate(text) && !parseMoment(text))
            target->fail(QStringLiteral("expected an ISO-8601 date or moment"));
    }
    return Goal { r.string("id"), r.string("title"), r.boolean("done") };
}

std::vector<Goal> Goal::listFromJson(const Json &j)
{
    return JsonReader(j).asList([](const JsonReader &r) { return Goal::fromJson(r); });
}

} // namespace kivo
