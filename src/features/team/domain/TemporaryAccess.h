#pragma once

#include "core/json/JsonFwd.h"
#include "features/team/domain/Member.h"

#include <QString>

namespace kivo {

// A person with the one-time password the service set; the password is shown once and never stored.
struct TemporaryAccess
{
    Member member;
    QString temporaryPassword;

    static TemporaryAccess fromJson(const Json &j);
    bool operator==(const TemporaryAccess &) const = default;
};

} // namespace kivo
