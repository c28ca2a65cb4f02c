/*
 * Checks a session token's characters and hands a caller the stored one only if it passes.
 */
#include "features/session/data/TokenStore.h"

#include "core/network/ApiFailure.h"

#include <algorithm>

namespace kivo {

bool isUsableToken(const QString &token)
{
    // The empty check comes first because all_of is true for an empty range.
    return !token.isEmpty() && std::all_of(token.begin(), token.end(), [](QChar c) {
        return c.unicode() >= 0x21 && c.unicode() <= 0x7E;
    });
}

QCoro::Task<QString> requireToken(std::shared_ptr<TokenStore> store)
{
    const std::optional<QString> stored = co_await store->read();
    if (!stored || !isUsableToken(*stored))
        throw ApiFailure::notAuthenticated();
    co_return *stored;
}

} // namespace kivo
