#pragma once

#include "core/state/ProviderContainer.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace kivo {

class PreferencesStore;
class ThemeModeStore;

// Whether the command line holds exactly "--background".
bool startedInBackground(const QStringList &arguments);

// The overrides of the root provider scope, in order: the background start, the intro flag, and
// the phone stores where there are any (never on the desktop).
std::vector<Override> startupOverrides(bool background, std::shared_ptr<PreferencesStore> phonePreferences,
    std::shared_ptr<ThemeModeStore> phoneThemeMode);

} // namespace kivo
