#include "features/assistant/data/PreferencesStore.h"

#include "core/platform/AppDataFolder.h"
#include "features/assistant/data/FilePreferencesStore.h"
#include "features/assistant/data/MemoryPreferencesStore.h"

namespace kivo {

const Provider<std::shared_ptr<PreferencesStore>> preferencesStoreProvider(
    Keep::Kept, "preferencesStoreProvider", [](Ref &) -> std::shared_ptr<PreferencesStore> {
        // The file follows the app-data folder rather than APPDATA alone: elsewhere than on Windows
        // an in-memory store would forget every start that start at login was already offered.
        if (const auto folder = appDataFolder())
            return std::make_shared<FilePreferencesStore>(*folder + QStringLiteral("/preferences.json"));
        return std::make_shared<MemoryPreferencesStore>(SoundPreferences::defaults);
    });

QCoro::Task<std::shared_ptr<PreferencesStore>> mobilePreferencesStore()
{
    co_return std::shared_ptr<PreferencesStore>();
}

} // namespace kivo
