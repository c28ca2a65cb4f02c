/*
 * Reads the report from the outside in: TeamReport hands each list entry to the reader of its own
 * type. The totals are taken as sent and are not checked against the lists.
 */
#include "features/team/domain/TeamReport.h"

#include "core/json/JsonReader.h"

namespace kivo {

MemberReport MemberReport::fromJson(const JsonReader &r)
{
    // The values are matched by position. Three are qint64, so swapping two would still compile.
    return MemberReport { r.string("name"), r.integer("pending"), r.integer("overdue"),
        r.integer("completed_this_month") };
}

OverdueTask OverdueTask::fromJson(const JsonReader &r)
{
    return OverdueTask { r.string("title"), r.moment("due_at"), r.stringList("assignees") };
}

TeamReport TeamReport::fromJson(const Json &j)
{
    const JsonReader r(j);
    TeamReport t;
    t.members = r.list("members", [](const JsonReader &m) { return MemberReport::fromJson(m); });
    t.totalPending = r.integer("total_pending");
    t.totalOverdue = r.integer("total_overdue");
    t.totalCompletedThisMonth = r.integer("total_completed_this_month");
    t.overdue = r.list("overdue", [](const JsonReader &o) { return OverdueTask::fromJson(o); });
    return t;
}

} // namespace kivo
