#pragma once

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace kivo {

class ProviderContainer;

// The named routes of the window and the view each one shows, in one place. A location that is no
// route shows the fallback route's view.
class RouteTable
{
public:
    using View = std::function<QWidget *(ProviderContainer &container, QWidget *parent)>;
    struct Route
    {
        QString path;
        View view;
    };

    // fallback must be one of the routes' paths.
    RouteTable(std::vector<Route> routes, QString fallback);

    bool contains(const QString &path) const;
    QStringList paths() const;
    // The view of path (or of the fallback), parented to parent.
    QWidget *build(const QString &path, ProviderContainer &container, QWidget *parent) const;

private:
    const Route *find(const QString &path) const;
    std::vector<Route> m_routes;
    QString m_fallback;
};

} // namespace kivo
