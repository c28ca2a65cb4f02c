/*
 * Reads one answer twice: its "company" object as the company, the whole object as the owner's
 * access.
 */
#include "features/platform/data/CreatedCompany.h"

#include "core/json/JsonReader.h"

namespace kivo {

CreatedCompany CreatedCompany::fromJson(const Json &j)
{
    const JsonReader r(j);
    const JsonReader company = r.at("company");
    PlatformCompany c = PlatformCompany::fromJson(company);
    return CreatedCompany { std::move(c), TemporaryAccess::fromJson(j) };
}

} // namespace kivo
