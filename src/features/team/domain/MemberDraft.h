#pragma once

#include <QString>

#include <optional>

namespace kivo {

// What the person form produces; each request builds its own body from it.
struct MemberDraft
{
    QString username;
    std::optional<QString> email; // absent when the field was left empty
    QString displayName;
    QString role;

    bool operator==(const MemberDraft &) const = default;
};

} // namespace kivo
