/*
 * Turns the service's JSON into notices; listFromJson() applies fromJson() to each array element,
 * and all four fields are read as strings.
 */
#include "features/notifications/data/ServerNotice.h"

#include "core/json/JsonReader.h"

namespace kivo {

ServerNotice ServerNotice::fromJson(const JsonReader &r)
{
    return ServerNotice { r.string("id"), r.string("kind"), r.string("title"), r.string("body") };
}

std::vector<ServerNotice> ServerNotice::listFromJson(const Json &j)
{
    return JsonReader(j).asList([](const JsonReader &r) { return ServerNotice::fromJson(r); });
}

} // namespace kivo
