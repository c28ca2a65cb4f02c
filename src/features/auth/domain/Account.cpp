/*
 * Builds an Account from the service's JSON and derives values from it. The identity fields and
 * the password flag are required; the rest fall back to defaults, so an answer without them still
 * gives a usable account.
 */
#include "features/auth/domain/Account.h"

#include "core/json/JsonReader.h"

namespace kivo {

namespace {
// A non-empty list of text gives its elements; anything that is not a non-empty list gives
// nothing; a list holding something other than text fails.
std::optional<QSet<QString>> nameSet(const JsonReader &r, const char *key)
{
    const auto member = r.opt(key);
    if (!member || !member->json().is_array() || member->json().empty())
        return std::nullopt;
    QSet<QString> out;
    // Names that occur twice in the list collapse into one.
    for (const QString &s : member->asList([](const JsonReader &e) { return e.asString(); }))
        out.insert(s);
    return out;
}
} // namespace

Account Account::fromJson(const Json &json)
{
    const JsonReader r(json);
    Account a;
    a.id = r.string("id");
    a.displayName = r.string("display_name");
    a.role = r.string("role");
    a.mustChangePassword = r.boolean("must_change_password");
    a.companyName = r.optString("company_name");
    a.space = r.optString("space").value_or(QStringLiteral("company"));
    a.linked = r.optBool("linked").value_or(false);
    a.experience = r.optString("experience").value_or(QStringLiteral("employee"));
    // A missing or empty list leaves just "home", so there is always a section to show;
    // permissions fall back to none.
    a.sections = nameSet(r, "sections").value_or(QSet<QString> { QStringLiteral("home") });
    a.permissions = nameSet(r, "permissions").value_or(QSet<QString> {});
    a.firstRelease = r.optBool("first_release").value_or(false);
    return a;
}

QString Account::roleLabel() const
{
    // Checked before the role, which is therefore ignored for personal accounts.
    if (isPersonal())
        return can(QStringLiteral("business.manage")) ? QStringLiteral("Emprendedor")
                                                      : QStringLiteral("Cuenta personal");
    if (role == QLatin1String("superadmin"))
        return QStringLiteral("Superadministrador");
    if (role == QLatin1String("owner"))
        return QStringLiteral("Dueño de empresa");
    if (role == QLatin1String("manager"))
        return QStringLiteral("Encargado");
    if (role == QLatin1String("employee"))
        return QStringLiteral("Empleado");
    // An unknown role is shown as received.
    return role;
}

Account Account::withPasswordChanged() const
{
    // Works on a copy, so the caller must publish the result.
    Account a = *this;
    a.mustChangePassword = false;
    a.firstRelease = false;
    return a;
}

} // namespace kivo
