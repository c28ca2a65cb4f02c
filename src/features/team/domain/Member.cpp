/*
 * Builds members from JSON, one by one or as a list.
 */
#include "features/team/domain/Member.h"

namespace kivo {

Member Member::fromJson(const JsonReader &r)
{
    Member m;
    m.id = r.string("id");
    m.username = r.string("username");
    m.email = r.optString("email");
    m.displayName = r.string("display_name");
    m.role = r.string("role");
    const Json &j = r.json();
    // Unlike the other fields, a missing or non-text status is no error and just means inactive.
    // The type is tested before get_ref, which throws on a mismatch.
    auto status = j.find("status");
    m.active = status != j.end() && status->is_string() && status->get_ref<const std::string &>() == "active";
    m.mustChangePassword = r.boolean("must_change_password");
    m.locked = r.boolean("locked");
    return m;
}

std::vector<Member> Member::listFromJson(const Json &j)
{
    return JsonReader(j).asList([](const JsonReader &r) { return Member::fromJson(r); });
}

} // namespace kivo
