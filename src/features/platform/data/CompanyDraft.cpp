/*
 * Writes a company draft as a request body.
 */
#include "features/platform/data/CompanyDraft.h"

namespace kivo {

Json CompanyDraft::toJson() const
{
    Json j = Json::object();
    // The qualifier is needed: inside this member, a plain toJson would find the member itself.
    j["name"] = kivo::toJson(name);
    j["owner_username"] = kivo::toJson(ownerUsername);
    j["owner_name"] = kivo::toJson(ownerName);
    j["owner_email"] = ownerEmail && !ownerEmail->isEmpty() ? kivo::toJson(*ownerEmail) : Json(nullptr);
    return j;
}

} // namespace kivo
