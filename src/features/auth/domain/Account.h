#pragma once

#include "core/json/JsonFwd.h"

#include <QSet>
#include <QString>

#include <optional>

namespace kivo {

// The signed-in account as the service describes it.
class Account
{
public:
    bool firstRelease = false;
    QString id;
    QString displayName;
    QString role;
    bool mustChangePassword = false;
    std::optional<QString> companyName;
    QString space = QStringLiteral("company");
    bool linked = false;
    QString experience = QStringLiteral("employee");
    QSet<QString> sections { QStringLiteral("home") };
    QSet<QString> permissions;

    // Strict: a missing required key, a wrong type or a section or permission that is not text
    // throws ReadError.
    static Account fromJson(const Json &json);

    bool can(const QString &permission) const { return permissions.contains(permission); }
    bool isPersonal() const { return space == QLatin1String("personal"); }
    QString roleLabel() const;
    // After a forced password change: no longer must change it, no longer first-release.
    Account withPasswordChanged() const;

    bool operator==(const Account &) const = default;
};

} // namespace kivo
