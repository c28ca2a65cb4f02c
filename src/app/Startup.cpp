#include "app/Startup.h"

#include "core/async/Scheduler.h"
#include "core/platform/NativeWindow.h"
#include "core/theme/ThemeModeProvider.h"
#include "core/window/WindowLayout.h"
#include "features/auth/application/AuthController.h"
#include "features/assistant/data/PreferencesStore.h"
#include "features/companion/IntroState.h"
#include "features/session/application/ClientKind.h"
#include "features/shell/application/MobileWelcomeState.h"

namespace kivo {

bool startedInBackground(const QStringList &arguments)
{
    return arguments.contains(QStringLiteral("--background"), Qt::CaseSensitive);
}

std::vector<Override> startupOverrides(bool background, std::shared_ptr<PreferencesStore> phonePreferences,
    std::shared_ptr<ThemeModeStore> phoneThemeMode)
{
    std::vector<Override> overrides;
    overrides.push_back(overrideWithValue(startedInBackgroundProvider, background));
    overrides.push_back(
        overrideWith(introDoneProvider, NotifierProvider<IntroState>::Factory([background](Ref &ref) {
            return std::make_shared<IntroState>(ref, background);
        })));
    if (phonePreferences)
        overrides.push_back(overrideWithValue(preferencesStoreProvider, phonePreferences));
    // The phone welcome comes with the phone build's theme-mode store; the desktop has neither.
    if (phoneThemeMode) {
        overrides.push_back(overrideWithValue(themeModeStoreProvider, phoneThemeMode));
        overrides.push_back(overrideWith(mobileWelcomeProvider, NotifierProvider<MobileWelcomeState>::Factory([](Ref &ref) { return std::make_shared<MobileWelcomeState>(ref, true); })));
    }
    return overrides;
}

namespace {
// Whether the session is still on its way to a state that puts up a window of its own.
bool sessionPending(const AuthState &state)
{
    if (std::holds_alternative<AuthChecking>(state))
        return true;
    const auto *validating = std::get_if<AuthValidating>(&state);
    return validating && !validating->message;
}

// Lives until the first of: the session is known, the limit passed. A known session's layout (or
// the floating assistant) maps the window in its place; only the limit shows the compact one.
class FirstShow : public QObject
{
public:
    FirstShow(ProviderContainer &container, QObject *context, std::chrono::milliseconds limit)
        : QObject(context), m_container(container)
    {
        m_session = container.listen(authControllerProvider, [this](const AuthState &, const AuthState &next) {
            if (!sessionPending(next))
                finish();
        });
        m_limit = Scheduler::current().after(limit, this, [this] { showCompact(); });
        if (!sessionPending(container.read(authControllerProvider)))
            finish();
    }

private:
    void finish()
    {
        if (m_done)
            return;
        m_done = true;
        m_limit.cancel();
        deleteLater();
    }

    void showCompact()
    {
        if (m_done)
            return;
        NativeWindow *w = m_container.read(nativeWindowServiceProvider)->currentWindow();
        if (w && !w->isVisible()) {
            {
                const FlagBatch batch(*w);
                w->setSize(layoutSize(WindowLayout::compact));
                w->center();
            }
            w->show();
        }
        finish();
    }

    ProviderContainer &m_container;
    Subscription m_session;
    TimerHandle m_limit;
    bool m_done = false;
};
} // namespace

void showWhenSessionKnown(ProviderContainer &container, QObject *context, std::chrono::milliseconds limit)
{
    new FirstShow(container, context, limit);
}

} // namespace kivo
