#include "features/assistant/data/PreferencesStore.h"

namespace kivo {

const Provider<std::shared_ptr<PreferencesStore>> preferencesStoreProvider(
    Keep::Kept, "preferencesStoreProvider", [](Ref &) { return std::shared_ptr<PreferencesStore>(); });

QCoro::Task<std::shared_ptr<PreferencesStore>> mobilePreferencesStore()
{
    co_return std::shared_ptr<PreferencesStore>();
}

} // namespace kivo
