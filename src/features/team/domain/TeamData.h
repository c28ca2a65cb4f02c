#pragma once

#include "core/json/JsonFwd.h"
#include "features/team/domain/Member.h"

#include <vector>

namespace kivo {

class Account;

// The team screen's data: the members with the one team setting and whether the account may
// manage people.
struct TeamData
{
    std::vector<Member> members;
    bool managersCanManageEmployees = false;
    bool canManage = false;

    // From the member list answer and the settings answer.
    static TeamData fromJson(const Json &members, const Json &settings);
    // Whether the signed-in account may act on the member.
    bool canActOn(const Account &account, const Member &member) const;
    bool canActOn(const QString &accountId, const QString &accountRole, const Member &member) const;
    bool operator==(const TeamData &) const = default;
};

} // namespace kivo
