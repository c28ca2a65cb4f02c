/*
 * Builds inbox rows from JSON, with listFromJson() running fromJson() on each element.
 */
#include "features/messages/domain/Conversation.h"

#include "core/json/JsonReader.h"

namespace kivo {

Conversation Conversation::fromJson(const JsonReader &r)
{
    Conversation c;
    c.personId = r.string("person_id");
    c.displayName = r.string("display_name");
    // Left unset when absent, which the list paints as "Sin mensajes", unlike an empty text.
    c.lastMessage = r.optString("last_message");
    c.unread = r.integer("unread");
    c.role = r.optString("role").value_or(QString());
    (void)r.optMoment("last_at");
    return c;
}

std::vector<Conversation> Conversation::listFromJson(const Json &j)
{
    return JsonReader(j).asList([](const JsonReader &r) { return Conversation::fromJson(r); });
}

} // namespace kivo
