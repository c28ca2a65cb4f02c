/*
 * Reads the companies of the platform's list from JSON.
 */
#include "features/platform/data/PlatformCompany.h"

namespace kivo {

PlatformCompany PlatformCompany::fromJson(const JsonReader &r)
{
    return PlatformCompany { r.string("id"), r.string("name"), r.string("code"), r.integer("members"),
        r.boolean("has_logo") };
}

std::vector<PlatformCompany> PlatformCompany::listFromJson(const Json &j)
{
    // The array is wrapped in a reader and each element goes through fromJson(), keeping the order
    // of the answer.
    return JsonReader(j).asList([](const JsonReader &r) { return PlatformCompany::fromJson(r); });
}

} // namespace kivo
