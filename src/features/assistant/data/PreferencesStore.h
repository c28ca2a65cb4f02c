#pragma once

#include "core/state/ProviderContainer.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace kivo {

// The store of the assistant's local preferences; its loading and saving come with the assistant.
class PreferencesStore
{
public:
    virtual ~PreferencesStore() = default;
};

// The assistant's preferences store, kept for the whole run (none until the assistant arrives).
extern const Provider<std::shared_ptr<PreferencesStore>> preferencesStoreProvider;

// The phone build's preferences store; nothing on the desktop.
QCoro::Task<std::shared_ptr<PreferencesStore>> mobilePreferencesStore();

} // namespace kivo
