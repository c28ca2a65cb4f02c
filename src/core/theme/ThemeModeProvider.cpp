/*
 * Connects the theme mode to its storage: one provider picks a file or memory store, and the
 * controller starts from what that store loads and writes each selection back to it.
 */
#include "core/theme/ThemeModeProvider.h"

#include "core/platform/AppDataFolder.h"

namespace kivo {

ThemeModeController::ThemeModeController(Ref ref)
    : Notifier<ThemeMode>(ref, ref.read(themeModeStoreProvider)->load())
{ }

void ThemeModeController::select(ThemeMode mode)
{
    // The state changes before the save, which reports no result, so the chosen mode shows even
    // when writing fails.
    setState(mode);
    ref().read(themeModeStoreProvider)->save(mode);
}

const Provider<std::shared_ptr<ThemeModeStore>> themeModeStoreProvider(
    Keep::Kept, "themeModeStoreProvider", [](Ref &) -> std::shared_ptr<ThemeModeStore> {
        if (const auto folder = appDataFolder())
            return std::make_shared<FileThemeModeStore>(*folder);
        return std::make_shared<MemoryThemeModeStore>();
    });

const NotifierProvider<ThemeModeController> themeModeProvider(
    Keep::Kept, "themeModeProvider", [](Ref &ref) { return std::make_shared<ThemeModeController>(ref); });

QCoro::Task<std::shared_ptr<ThemeModeStore>> mobileThemeModeStore()
{
    // Completes with a null pointer, so a caller must check the result before using it.
    co_return std::shared_ptr<ThemeModeStore>();
}

} // namespace kivo
