#pragma once

#include "core/network/ApiClient.h"
#include "core/state/ProviderContainer.h"

namespace kivo {

// The one ApiClient, kept for the whole run; its HTTP client closes when the provider is disposed.
// Fails with a state error (std::logic_error) when the base URL is refused.
extern const Provider<std::shared_ptr<ApiClient>> apiClientProvider;

} // namespace kivo
