#pragma once

#include "core/json/JsonReader.h"

#include <QString>

#include <optional>
#include <vector>

namespace kivo {

// One person of the company's team.
struct Member
{
    QString id;
    QString username;
    std::optional<QString> email;
    QString displayName;
    QString role; // "owner", "manager", "employee", or any other text as it comes
    bool active = false; // "status" is exactly "active"
    bool mustChangePassword = false;
    bool locked = false;

    static Member fromJson(const JsonReader &r);
    static Member fromJson(const Json &j) { return fromJson(JsonReader(j)); }
    static std::vector<Member> listFromJson(const Json &j);
    bool operator==(const Member &) const = default;
};

} // namespace kivo
