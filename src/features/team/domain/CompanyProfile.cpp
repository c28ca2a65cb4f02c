/*
 * Reads the company answer strictly; the braces fill the fields in declaration order.
 */
#include "features/team/domain/CompanyProfile.h"

#include "core/json/JsonReader.h"

namespace kivo {

CompanyProfile CompanyProfile::fromJson(const Json &j)
{
    const JsonReader r(j);
    return CompanyProfile { r.string("name"), r.integer("members") };
}

} // namespace kivo
