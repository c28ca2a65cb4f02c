#pragma once

#include "core/json/JsonFwd.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace kivo {

// One message of a conversation between colleagues; a thread comes oldest first.
struct ChatMessage
{
    QString id; // also the key of the message's photo
    QString body; // "" for a photo without text
    QDateTime createdAt;
    bool read = false; // "read_at" present and not null
    bool mine = false;
    bool hasPhoto = false;

    static ChatMessage fromJson(const JsonReader &r);
    static std::vector<ChatMessage> listFromJson(const Json &j);
    bool operator==(const ChatMessage &) const = default;
};

} // namespace kivo
