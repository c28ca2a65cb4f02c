#pragma once

#include "core/json/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace kivo {

// One inbox row: the colleague and the state of the conversation with them.
struct Conversation
{
    QString personId;
    QString displayName;
    std::optional<QString> lastMessage;
    qint64 unread = 0;
    QString role; // "" when absent

    // "last_at" is not kept, but when given it must be a moment.
    static Conversation fromJson(const JsonReader &r);
    static std::vector<Conversation> listFromJson(const Json &j);
    bool operator==(const Conversation &) const = default;
};

} // namespace kivo
