#pragma once

#include "core/state/ProviderContainer.h"
#include "features/session/data/TokenStore.h"

#include <memory>

namespace kivo {

// The system's secure token store, kept for the whole run; tests override it with a MemoryTokenStore.
extern const Provider<std::shared_ptr<TokenStore>> tokenStoreProvider;

} // namespace kivo
