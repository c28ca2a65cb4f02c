#pragma once

#include "core/state/ProviderContainer.h"

#include <QObject>
#include <QStringList>

#include <chrono>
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

// A normal start's first show. It waits for the stored token and its check, at most `limit`, so
// that the first window mapped is already the right one in its place: a signed-out start maps the
// sign-in island, a stored session the account's own window (the full window, the floating
// assistant), each shown by the session's layout; a check the service did not answer shows its
// failure in the compact window. Past the limit the splash or the validation view shows in the
// compact window and the layouts take over from there. Nothing is shown once `context` is gone.
void showWhenSessionKnown(ProviderContainer &container, QObject *context,
    std::chrono::milliseconds limit = std::chrono::milliseconds(150));

} // namespace kivo
