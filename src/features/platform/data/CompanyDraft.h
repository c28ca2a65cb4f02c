#pragma once

#include "core/json/Json.h"

#include <QString>

#include <optional>

namespace kivo {

// What the new-company dialog produces: the company and its owner.
struct CompanyDraft
{
    QString name;
    QString ownerUsername;
    QString ownerName;
    std::optional<QString> ownerEmail; // absent when the field was left empty

    // "name", "owner_username", "owner_name", "owner_email" in this order; no e-mail is null.
    Json toJson() const;
    bool operator==(const CompanyDraft &) const = default;
};

} // namespace kivo
