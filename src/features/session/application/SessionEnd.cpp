#include "features/session/application/SessionEnd.h"

#include "features/session/data/TokenStore.h"
#include "features/session/data/TokenStoreProvider.h"

namespace kivo {

SessionEnd::SessionEnd(std::shared_ptr<TokenStore> tokens) : m_tokens(std::move(tokens)) { }

QCoro::Task<> SessionEnd::end() const
{
    // The keeper keeps itself alive through its own call; the store is copied into this frame.
    if (m_keeper)
        return m_keeper->expireSession();
    return [](std::shared_ptr<TokenStore> tokens) -> QCoro::Task<> { co_await tokens->clear(); }(m_tokens);
}

const Provider<std::shared_ptr<SessionEnd>> sessionEndProvider(Keep::Kept, "sessionEndProvider",
    [](Ref &ref) { return std::make_shared<SessionEnd>(ref.read(tokenStoreProvider)); });

} // namespace kivo
