#pragma once

#include "core/network/ApiClient.h"
#include "core/state/ProviderContainer.h"

namespace kivo {

// The one ApiClient, kept for the whole run; its HTTP client closes when the provider is disposed.
// Fails with a state error (std::logic_error) when the base URL is refused.
extern const Provider<std::shared_ptr<ApiClient>> apiClientProvider;

// What apiClientProvider builds, for a given base URL: refuses it with the state error above, or
// creates the HTTP client and registers its closing on ref.
std::shared_ptr<ApiClient> createApiClient(Ref &ref, const QString &baseUrl);

} // namespace kivo
