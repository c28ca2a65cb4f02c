/*
 * Gets the token for a request, treating an empty stored string like a missing one: both throw.
 */
#include "features/auth/data/TokenStore.h"

#include "core/network/ApiFailure.h"

namespace kivo {

QCoro::Task<QString> requireToken(std::shared_ptr<TokenStore> store)
{
    const std::optional<QString> stored = co_await store->read();
    if (!stored || stored->isEmpty())
        throw ApiFailure::notAuthenticated();
    co_return *stored;
}

} // namespace kivo
