/*
 * Holds the area list in a function-local static, so it exists before the first registrar adds to
 * it, whatever the initialisation order.
 */
#include "AreaRegistry.h"

namespace kivo::standin {

std::vector<Area> &registeredAreas()
{
    static std::vector<Area> areas;
    return areas;
}

AreaRegistrar::AreaRegistrar(const char *name, AreaInstaller install)
{
    registeredAreas().push_back(Area { QString::fromUtf8(name), std::move(install) });
}

} // namespace kivo::standin
