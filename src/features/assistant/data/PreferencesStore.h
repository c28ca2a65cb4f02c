#pragma once

#include "core/state/ProviderContainer.h"
#include "features/assistant/domain/SoundPreferences.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace kivo {

// The store of the assistant's four preferences. Reading never fails (any fault gives the
// defaults); saving reports nothing.
class PreferencesStore
{
public:
    virtual ~PreferencesStore() = default;
    virtual SoundPreferences load() = 0;
    virtual void save(const SoundPreferences &preferences) = 0;
};

// Kept for the run: "preferences.json" in the application-data folder, or, where no such folder is
// known, a store in memory holding the defaults.
extern const Provider<std::shared_ptr<PreferencesStore>> preferencesStoreProvider;

// The phone build's preferences store; nothing on the desktop.
QCoro::Task<std::shared_ptr<PreferencesStore>> mobilePreferencesStore();

} // namespace kivo
