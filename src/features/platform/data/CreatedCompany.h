#pragma once

#include "core/json/Json.h"
#include "features/platform/data/PlatformCompany.h"
#include "features/team/domain/TemporaryAccess.h"

namespace kivo {

// The answer to a creation: the new company and its owner with the one-time password.
struct CreatedCompany
{
    PlatformCompany company;
    TemporaryAccess ownerAccess;

    // "company" of the answer, and the answer itself read as the owner's access.
    static CreatedCompany fromJson(const Json &j);
    bool operator==(const CreatedCompany &) const = default;
};

} // namespace kivo
