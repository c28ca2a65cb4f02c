/*
 * Converts the chat's records to and from JSON: requests are written out, answers are read field
 * by field through JsonReader. The list readers pass each element to the record's own fromJson,
 * and nothing is kept between calls.
 */
#include "features/assistant/data/AssistantChatRecords.h"

#include "core/async/Scheduler.h"

namespace kivo {

Json ChatRequest::toJson() const
{
    Json j = Json::object();
    j["message"] = kivo::toJson(message);
    // The key is written even without a conversation, then as an explicit null.
    j["conversation_id"] = conversationId ? kivo::toJson(*conversationId) : Json(nullptr);
    j["request_id"] = kivo::toJson(requestId);
    // Integer division drops leftover seconds toward zero, on both sides of UTC.
    j["tz_offset_minutes"] = Scheduler::current().now().offsetFromUtc() / 60;
    return j;
}

ProposedAction ProposedAction::fromJson(const JsonReader &r)
{
    return ProposedAction { r.string("id"), r.string("summary") };
}

ChatReply ChatReply::fromJson(const Json &j)
{
    const JsonReader r(j);
    // Filled by position: the first two fields are both strings, so swapping them would still
    // compile. A reply without "changed" counts as false.
    return ChatReply { r.string("conversation_id"), r.string("text"),
        r.list("actions", [](const JsonReader &a) { return ProposedAction::fromJson(a); }),
        r.optBool("changed").value_or(false) };
}

// The moment is read and discarded, so it matters only if reading it fails.
ChatConversation ChatConversation::fromJson(const JsonReader &r)
{
    (void)r.moment("last_message_at");
    return ChatConversation { r.string("id"), r.string("title") };
}

std::vector<ChatConversation> ChatConversation::listFromJson(const Json &j)
{
    return JsonReader(j).asList([](const JsonReader &r) { return ChatConversation::fromJson(r); });
}

AssistantChatMessage AssistantChatMessage::fromJson(const JsonReader &r)
{
    const auto role = r.json().find("role");
    // The type is tested before get, which would throw on a non-string. A missing role, 5 or
    // "assistant" all give false.
    const bool isUser = role != r.json().end() && role->is_string() && role->get<std::string>() == "user";
    return AssistantChatMessage { isUser, r.string("text") };
}

std::vector<AssistantChatMessage> AssistantChatMessage::listFromJson(const Json &j)
{
    return JsonReader(j).asList([](const JsonReader &r) { return AssistantChatMessage::fromJson(r); });
}

} // namespace kivo
