/*
 * Finds routes by exact path in a linear scan, so of two routes with the same path the first wins.
 * build() relies on the constructor's check: it uses the fallback lookup without testing for null.
 */
#include "core/kit/RouteTable.h"

#include <QStringList>

#include <stdexcept>

namespace kivo {

RouteTable::RouteTable(std::vector<Route> routes, QString fallback)
    : m_routes(std::move(routes)), m_fallback(std::move(fallback))
{
    // An empty route list throws here too.
    if (!find(m_fallback))
        throw std::logic_error("the fallback of a route table must be one of its routes");
}

const RouteTable::Route *RouteTable::find(const QString &path) const
{
    for (const Route &r : m_routes)
        if (r.path == path)
            return &r;
    return nullptr;
}

bool RouteTable::contains(const QString &path) const
{
    return find(path) != nullptr;
}

QStringList RouteTable::paths() const
{
    QStringList out;
    for (const Route &r : m_routes)
        out << r.path;
    return out;
}

QWidget *RouteTable::build(const QString &path, ProviderContainer &container, QWidget *parent) const
{
    const Route *route = find(path);
    return (route ? route : find(m_fallback))->view(container, parent);
}

} // namespace kivo
