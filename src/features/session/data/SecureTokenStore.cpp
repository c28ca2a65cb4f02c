#include "features/session/data/SecureTokenStore.h"

namespace kivo {

const QString SecureTokenStore::serviceName = QStringLiteral("KivoBot");
const QString SecureTokenStore::entryName = QStringLiteral("kivo_session_token");

SecureTokenStore::SecureTokenStore(std::shared_ptr<SecureStore> store) : m_store(std::move(store)) { }

QCoro::Task<std::optional<QString>> SecureTokenStore::read()
{
    auto store = m_store;
    std::optional<QString> token = co_await store->read(entryName);
    // An empty entry is no session.
    if (token && token->isEmpty())
        token.reset();
    co_return token;
}

QCoro::Task<> SecureTokenStore::write(QString token)
{
    auto store = m_store;
    co_await store->write(entryName, token);
}

QCoro::Task<> SecureTokenStore::clear()
{
    auto store = m_store;
    co_await store->remove(entryName);
}

} // namespace kivo
