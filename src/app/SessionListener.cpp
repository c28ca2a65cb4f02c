/*
 * Follows the session and sizes the window to match. Each change cancels a waiting retry, applies
 * the new state's layout if it differs from the previous one, and then deals with a desktop
 * validation that carries a message: a background start schedules another try, any other start
 * shows the compact window.
 */
#include "app/SessionListener.h"

#include "core/async/Launch.h"
#include "core/window/WindowSizer.h"
#include "features/auth/application/AuthController.h"
#include "features/session/application/ClientKind.h"

namespace kivo {

// An empty result means that the window is left as it is.
std::optional<WindowLayout> layoutFor(const AuthState &state, bool desktop)
{
    if (std::holds_alternative<SignedOut>(state))
        return desktop ? WindowLayout::islandLogin : WindowLayout::compact;
    if (std::holds_alternative<AuthChecking>(state) || std::holds_alternative<AuthValidating>(state))
        return desktop ? std::nullopt : std::optional(WindowLayout::compact);
    const Account &account = std::get<SignedIn>(state).account;
    if (account.mustChangePassword)
        return WindowLayout::compact;
    // Tested before the experience, so a first-release employee outside the desktop gets the
    // workspace layout.
    if (account.firstRelease)
        return desktop ? std::nullopt : std::optional(WindowLayout::workspace);
    if (account.experience == QLatin1String("employee"))
        return std::nullopt;
    return WindowLayout::workspace;
}

SessionListener::SessionListener(ProviderContainer &container, QObject *parent)
    : QObject(parent), m_link(container)
{
    m_link.listen(authControllerProvider,
        [this](const AuthState &prev, const AuthState &next) { changed(prev, next); });
}

void SessionListener::apply(WindowLayout layout)
{
    auto sizer = m_link.read(windowSizerProvider);
    launch([sizer, layout] { return sizer->apply(layout); });
}

void SessionListener::changed(const AuthState &previous, const AuthState &next)
{
    const bool desktop = m_link.read(clientKindProvider) == QLatin1String("desktop");
    // A retry waits only while the check it was scheduled for is still the state.
    m_retry.cancel();

    const auto layout = layoutFor(next, desktop);
    const auto *wasValidating = std::get_if<AuthValidating>(&previous);
    // Verifying has no layout on the desktop, so the comparison below would take a refused sign-in
    // for a change and size the login window again.
    const bool failedSignIn = desktop && std::holds_alternative<SignedOut>(next) && wasValidating
        && wasValidating->stage == ValidationStage::verifying;
    if (layout && !failedSignIn && layoutFor(previous, desktop) != layout)
        apply(*layout);

    const auto *validating = std::get_if<AuthValidating>(&next);
    if (!desktop || !validating || !validating->message)
        return;
    if (m_link.read(startedInBackgroundProvider)) {
        auto controller = m_link.notifier(authControllerProvider);
        // The waiting retry must not keep the controller alive; if it is gone, nothing runs.
        std::weak_ptr<AuthController> weak = controller;
        m_retry = Scheduler::current().after(retryDelay, this, [weak] {
            if (auto c = weak.lock())
                launch([c] { return c->retryValidation(); });
        });
    } else {
        // The message needs a visible window, and validating has no desktop layout of its own.
        apply(WindowLayout::compact);
    }
}

} // namespace kivo
