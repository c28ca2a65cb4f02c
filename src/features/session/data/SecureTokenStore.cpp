#include "features/session/data/SecureTokenStore.h"

namespace kivo {

const QString SecureTokenStore::serviceName = QStringLiteral("KivoBot");
const QString SecureTokenStore::entryName = QStringLiteral("kivo_session_token");

// What the entry holds as far as this store knows. An answer stands for the entry only when no write
// or clear ran beside it: while one runs, or after two overlapped, the next read asks the store.
struct SecureTokenStore::Known
{
    quint64 generation = 0;
    int changing = 0;
    bool known = false;
    std::optional<QString> token;

    quint64 begin()
    {
        known = false;
        token.reset();
        ++changing;
        return ++generation;
    }
    void set(quint64 at, std::optional<QString> value)
    {
        if (at != generation || changing > 0)
            return;
        known = true;
        token = std::move(value);
    }
};

namespace {

// Runs a write or a clear of the entry; what it leaves is known once it has succeeded.
QCoro::Task<> changeEntry(std::shared_ptr<SecureTokenStore::Known> known, QCoro::Task<> task,
    std::optional<QString> result)
{
    const quint64 at = known->begin();
    try {
        co_await std::move(task);
    } catch (...) {
        --known->changing;
        throw;
    }
    --known->changing;
    known->set(at, std::move(result));
}

} // namespace

SecureTokenStore::SecureTokenStore(std::shared_ptr<SecureStore> store)
    : m_store(std::move(store)), m_known(std::make_shared<Known>())
{ }

QCoro::Task<std::optional<QString>> SecureTokenStore::read()
{
    auto known = m_known;
    if (known->known) {
        // A copy: QCoro moves from an lvalue handed to co_return.
        std::optional<QString> token = known->token;
        co_return token;
    }
    const bool quiet = known->changing == 0;
    const quint64 at = known->generation;
    auto store = m_store;
    std::optional<QString> token = co_await store->read(entryName);
    // An empty entry is no session.
    if (token && token->isEmpty())
        token.reset();
    if (quiet)
        known->set(at, token);
    co_return token;
}

QCoro::Task<> SecureTokenStore::write(QString token)
{
    auto store = m_store;
    QCoro::Task<> writing = store->write(entryName, token);
    QCoro::Task<> changing
        = changeEntry(m_known, std::move(writing), token.isEmpty() ? std::nullopt : std::optional<QString>(token));
    co_await std::move(changing);
}

QCoro::Task<> SecureTokenStore::clear()
{
    auto store = m_store;
    QCoro::Task<> removing = store->remove(entryName);
    QCoro::Task<> changing = changeEntry(m_known, std::move(removing), std::nullopt);
    co_await std::move(changing);
}

} // namespace kivo
