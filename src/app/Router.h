#pragma once

#include "core/state/ProviderContainer.h"
#include "features/auth/domain/AuthState.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace kivo {

// The app's URL router: a location, a redirect run for every location, and a refresh counter.
// It never navigates by itself: every change of route is the redirect of the current location.
class Router : public QObject
{
    Q_OBJECT
public:
    // The redirect gives the target of a location; the same location means no redirect.
    using Redirect = std::function<QString(const QString &location)>;
    explicit Router(Redirect redirect, QString initial = QStringLiteral("/"));

    const QString &location() const { return m_location; }
    int refreshCount() const { return m_refreshCount; }
    // Adds 1 to the refresh counter and runs the redirect for the current location again.
    void refresh();
    void go(const QString &location);

signals:
    void locationChanged(const QString &location);

private:
    Redirect m_redirect;
    QString m_location;
    int m_refreshCount = 0;
};

// The route of a session state, the first rule that applies.
QString destinationOf(const AuthState &state, bool desktop);
// The target of any location for a session state and the intro flag.
QString redirectTarget(const AuthState &state, bool introDone, bool desktop);

// The router, kept for the whole run; refreshed on every change of the session or the intro flag.
extern const Provider<std::shared_ptr<Router>> routerProvider;

} // namespace kivo
