#pragma once

#include "core/state/ProviderContainer.h"
#include "core/theme/ThemeModeStore.h"

#include <memory>

namespace kivo {

// The theme mode, loaded once from the store; select shows the new mode and stores it at once.
class ThemeModeController : public Notifier<ThemeMode>
{
public:
    explicit ThemeModeController(Ref ref);
    void select(ThemeMode mode);
};

// The file store under the application-data folder when there is one, else one in memory at light.
extern const Provider<std::shared_ptr<ThemeModeStore>> themeModeStoreProvider;
extern const NotifierProvider<ThemeModeController> themeModeProvider;

// The phone build's theme-mode store; nothing on the desktop.
QCoro::Task<std::shared_ptr<ThemeModeStore>> mobileThemeModeStore();

} // namespace kivo
