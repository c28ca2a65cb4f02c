/*
 * Joins the two answers of TeamApi::load() and decides whom an account may act on. The decision
 * needs canManage from the settings answer.
 */
#include "features/team/domain/TeamData.h"

#include "core/json/JsonReader.h"
#include "features/auth/domain/Account.h"

namespace kivo {

TeamData TeamData::fromJson(const Json &members, const Json &settings)
{
    const JsonReader s(settings, QStringLiteral("settings"));
    TeamData d;
    d.members = Member::listFromJson(members);
    d.managersCanManageEmployees = s.boolean("managers_can_manage_employees");
    d.canManage = s.boolean("can_manage");
    return d;
}

bool TeamData::canActOn(const Account &account, const Member &member) const
{
    return canActOn(account.id, account.role, member);
}

// The refusals come first, so even an owner can't act on themselves or on another owner. After
// them an owner may act on a manager, while any other role reaches only "employee".
bool TeamData::canActOn(const QString &accountId, const QString &accountRole, const Member &member) const
{
    if (!canManage)
        return false;
    if (member.id == accountId)
        return false;
    if (member.role == QLatin1String("owner"))
        return false;
    if (accountRole == QLatin1String("owner"))
        return true;
    return member.role == QLatin1String("employee");
}

} // namespace kivo
