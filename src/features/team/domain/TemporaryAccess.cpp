/*
 * Reads a member and, beside it rather than inside it, the temporary password, for
 * TeamApi::create() and resetPassword().
 */
#include "features/team/domain/TemporaryAccess.h"

#include "core/json/JsonReader.h"

namespace kivo {

TemporaryAccess TemporaryAccess::fromJson(const Json &j)
{
    const JsonReader r(j);
    const JsonReader member = r.at("member");
    return TemporaryAccess { Member::fromJson(member), r.string("temporary_password") };
}

} // namespace kivo
