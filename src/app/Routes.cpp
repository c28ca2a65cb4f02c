/*
 * Maps each route name to a function that builds its view. Views from before sign-in need only the
 * container, while the home and assistant views are wrapped in a SignedInView that supplies the
 * account.
 */
#include "app/Routes.h"

#include "app/SignedInView.h"
#include "features/assistant/presentation/AssistantHost.h"
#include "features/auth/presentation/ChangePasswordScreen.h"
#include "features/auth/presentation/LoginScreen.h"
#include "features/auth/presentation/SplashScreen.h"
#include "features/auth/presentation/ValidationScreen.h"
#include "features/home/presentation/HomeScreen.h"

namespace kivo {

namespace {
template<typename Screen>
QWidget *screen(ProviderContainer &container, QWidget *parent)
{
    // Gives every screen type the same function signature, so that its address can go into the
    // table.
    return new Screen(container, parent);
}

// A view of the signed-in account, built afresh for each account.
template<typename Screen>
QWidget *signedIn(ProviderContainer &container, QWidget *parent)
{
    // The inner function captures nothing; the wrapper passes it the account whenever it builds
    // the screen.
    return new SignedInView(
        container,
        [](ProviderContainer &c, const Account &a, QWidget *p) -> QWidget * { return new Screen(c, a, p); },
        parent);
}
} // namespace

const RouteTable &appRoutes()
{
    // Built on the first call and shared afterwards.
    static const RouteTable table(
        {
            { routes::splash, &screen<SplashScreen> },
            { routes::login, &screen<LoginScreen> },
            { routes::validating, &screen<ValidationScreen> },
            { routes::changePassword, &screen<ChangePasswordScreen> },
            { routes::home, &signedIn<HomeScreen> },
            { routes::assistant, &signedIn<AssistantHost> },
        },
        routes::splash);
    return table;
}

} // namespace kivo
