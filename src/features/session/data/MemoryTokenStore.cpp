/*
 * Keeps one optional token in memory; each operation records its call before it checks for a set
 * failure, so a failing call is recorded too but leaves the token unchanged.
 */
#include "features/session/data/MemoryTokenStore.h"

namespace kivo {

QCoro::Task<std::optional<QString>> MemoryTokenStore::read()
{
    m_calls.push_back(QStringLiteral("read"));
    if (m_failure)
        std::rethrow_exception(m_failure);
    // A copy: QCoro's promise moves from an lvalue that is co_returned.
    co_return std::optional<QString>(m_token);
}

QCoro::Task<> MemoryTokenStore::write(QString token)
{
    m_calls.push_back(QStringLiteral("write ") + token);
    if (m_failure)
        std::rethrow_exception(m_failure);
    m_token = token;
    co_return;
}

QCoro::Task<> MemoryTokenStore::clear()
{
    m_calls.push_back(QStringLiteral("clear"));
    if (m_failure)
        std::rethrow_exception(m_failure);
    // Clearing an empty store is no error.
    m_token.reset();
    co_return;
}

} // namespace kivo
