#pragma once

#include "core/json/JsonReader.h"

#include <QString>

#include <optional>
#include <vector>

namespace kivo {

// One chat turn as it is sent.
struct ChatRequest
{
    QString message; // already trimmed by the caller
    QString requestId; // the same turn sent again after a failure keeps its id
    std::optional<QString> conversationId; // none starts a new conversation

    // {"message", "conversation_id" (null when none), "request_id", "tz_offset_minutes"}: the offset
    // is the local zone's, in whole minutes east of UTC, at the moment this runs.
    Json toJson() const;
    bool operator==(const ChatRequest &) const = default;
};

// A change the service has prepared and carries out only once the user confirms it.
struct ProposedAction
{
    QString id;
    QString summary;

    static ProposedAction fromJson(const JsonReader &r);
    bool operator==(const ProposedAction &) const = default;
};

// The answer to a chat turn.
struct ChatReply
{
    QString conversationId;
    QString text;
    std::vector<ProposedAction> actions;
    bool changed = false; // the turn changed the user's data; absent or null is false

    static ChatReply fromJson(const Json &j);
    bool operator==(const ChatReply &) const = default;
};

// One stored conversation. Its "last_message_at" must be a moment, though nothing of it is kept.
struct ChatConversation
{
    QString id;
    QString title;

    static ChatConversation fromJson(const JsonReader &r);
    static std::vector<ChatConversation> listFromJson(const Json &j);
    bool operator==(const ChatConversation &) const = default;
};

// One stored message; anything but the role "user" counts as the assistant's.
struct AssistantChatMessage
{
    bool isUser = false;
    QString text;

    static AssistantChatMessage fromJson(const JsonReader &r);
    static std::vector<AssistantChatMessage> listFromJson(const Json &j);
    bool operator==(const AssistantChatMessage &) const = default;
};

} // namespace kivo
