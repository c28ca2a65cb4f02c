/*
 * Serialises a draft into the body used for both creating and updating a task.
 */
#include "features/tasks/domain/TaskDraft.h"

#include "core/json/JsonReader.h"

namespace kivo {

Json TaskDraft::toJson() const
{
    // Starts as an array so that no assignees gives [] rather than null.
    Json ids = Json::array();
    for (const QString &id : assigneeIds)
        ids.push_back(kivo::toJson(id));
    Json j = Json::object();
    j["title"] = kivo::toJson(title);
    j["description"] = kivo::toJson(description);
    j["priority"] = kivo::toJson(wire(priority));
    j["due_at"] = dueAt ? kivo::toJson(momentToWire(*dueAt)) : Json(nullptr);
    j["assignee_ids"] = std::move(ids);
    return j;
}

} // namespace kivo
