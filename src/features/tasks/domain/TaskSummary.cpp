/*
 * Reads the five counters by position, so the reads must keep the order of the struct's fields.
 */
#include "features/tasks/domain/TaskSummary.h"

#include "core/json/JsonReader.h"

namespace kivo {

TaskSummary TaskSummary::fromJson(const Json &j)
{
    const JsonReader r(j);
    TaskSummary s { r.integer("all"), r.integer("pending"), r.integer("completed"), r.integer("priority"),
        r.integer("mine") };
    (void)r.boolean("can_create");
    return s;
}

} // namespace kivo
