/*
 * Derives the window's route from the session state, the intro flag and the kind of client. The
 * provider builds a router whose redirect reads these values afresh, and listens to the first two;
 * a change runs the redirect again, and a signal goes out only if the target differs.
 */
#include "app/Router.h"

#include "app/Routes.h"
#include "features/auth/application/AuthController.h"
#include "features/companion/IntroState.h"
#include "features/session/application/ClientKind.h"

namespace kivo {

Router::Router(Redirect redirect, QString initial)
    : m_redirect(std::move(redirect)), m_location(std::move(initial))
{
    // No signal is sent for the first location, so the owner has to read location() once after
    // connecting.
    const QString target = m_redirect(m_location);
    if (target != m_location)
        m_location = target;
}

void Router::refresh()
{
    // Counts every request, also one that leaves the location as it was.
    ++m_refreshCount;
    go(m_location);
}

void Router::go(const QString &location)
{
    // The redirect runs once; its target is not redirected again.
    const QString target = m_redirect(location);
    if (target == m_location)
        return;
    // Stored before the signal, so a receiver that asks for location() gets the new one.
    m_location = target;
    emit locationChanged(m_location);
}

QString destinationOf(const AuthState &state, bool desktop)
{
    if (std::holds_alternative<AuthChecking>(state))
        return routes::splash;
    // While the credentials are being verified the login view stays in place; other stages get the
    // validating view.
    if (const auto *v = std::get_if<AuthValidating>(&state))
        return v->stage == ValidationStage::verifying ? routes::login : routes::validating;
    if (std::holds_alternative<SignedOut>(state))
        return routes::login;
    // The earlier returns must cover every other alternative, because std::get throws on a
    // mismatch.
    const Account &account = std::get<SignedIn>(state).account;
    if (account.mustChangePassword)
        return routes::changePassword;
    // An employee goes to the assistant on the desktop and to home on any other client.
    if (desktop && (account.firstRelease || account.experience == QLatin1String("employee")))
        return routes::assistant;
    return routes::home;
}

QString redirectTarget(const AuthState &state, bool introDone, bool desktop)
{
    return introDone ? destinationOf(state, desktop) : routes::splash;
}

const Provider<std::shared_ptr<Router>> routerProvider(Keep::Kept, "routerProvider", [](Ref &ref) {
    ProviderContainer &c = ref.container();
    auto router = std::make_shared<Router>([&c](const QString &) {
        return redirectTarget(c.read(authControllerProvider), c.read(introDoneProvider),
            c.read(clientKindProvider) == QLatin1String("desktop"));
    });
    // Weak, so that the listeners do not keep the router alive.
    std::weak_ptr<Router> weak = router;
    auto refresh = [weak](const auto &, const auto &) {
        if (auto r = weak.lock())
            r->refresh();
    };
    auto subscriptions = std::make_shared<std::pair<Subscription, Subscription>>(
        c.listen(authControllerProvider, refresh), c.listen(introDoneProvider, refresh));
    ref.onDispose([subscriptions] { subscriptions->first.cancel(), subscriptions->second.cancel(); });
    return router;
});

} // namespace kivo
