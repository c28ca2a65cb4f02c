/*
 * Builds messages from JSON, with listFromJson() running fromJson() on each element.
 */
#include "features/messages/domain/ChatMessage.h"

#include "core/json/JsonReader.h"

namespace kivo {

ChatMessage ChatMessage::fromJson(const JsonReader &r)
{
    ChatMessage m;
    m.id = r.string("id");
    m.body = r.string("body");
    m.createdAt = r.moment("created_at");
    m.read = !r.isNull("read_at");
    m.mine = r.boolean("mine");
    // A missing flag means no photo, so a message without it still parses.
    m.hasPhoto = r.optBool("has_photo").value_or(false);
    return m;
}

std::vector<ChatMessage> ChatMessage::listFromJson(const Json &j)
{
    return JsonReader(j).asList([](const JsonReader &r) { return ChatMessage::fromJson(r); });
}

} // namespace kivo
