#include "app/Startup.h"

#include "core/theme/ThemeModeProvider.h"
#include "features/assistant/data/PreferencesStore.h"
#include "features/companion/IntroState.h"
#include "features/session/application/ClientKind.h"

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
    if (phoneThemeMode)
        overrides.push_back(overrideWithValue(themeModeStoreProvider, phoneThemeMode));
    return overrides;
}

} // namespace kivo
