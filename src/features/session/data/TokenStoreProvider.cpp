/*
 * Builds the app's token store: a SecureTokenStore over a KeychainSecureStore, which is given
 * SecureTokenStore's own service name.
 */
#include "features/session/data/TokenStoreProvider.h"

#include "core/platform/SecureStore.h"
#include "features/session/data/SecureTokenStore.h"

namespace kivo {

const Provider<std::shared_ptr<TokenStore>> tokenStoreProvider(
    Keep::Kept, "tokenStoreProvider", [](Ref &) -> std::shared_ptr<TokenStore> {
        return std::make_shared<SecureTokenStore>(
            std::make_shared<KeychainSecureStore>(SecureTokenStore::serviceName));
    });

} // namespace kivo
