#pragma once

#include "features/session/data/TokenStore.h"

#include <exception>
#include <vector>

namespace kivo {

// A token store in memory, for tests and tools. It can be told to fail, and it records what was
// asked of it ("read", "write <token>", "clear").
class MemoryTokenStore final : public TokenStore
{
public:
    explicit MemoryTokenStore(std::optional<QString> token = std::nullopt) : m_token(std::move(token)) { }

    QCoro::Task<std::optional<QString>> read() override;
    QCoro::Task<> write(QString token) override;
    QCoro::Task<> clear() override;

    const std::optional<QString> &token() const { return m_token; }
    void setToken(std::optional<QString> token) { m_token = std::move(token); }
    // Every later call fails with this error until it is reset to nullptr.
    void setFailure(std::exception_ptr failure) { m_failure = std::move(failure); }
    const std::vector<QString> &calls() const { return m_calls; }

private:
    std::optional<QString> m_token;
    std::exception_ptr m_failure;
    std::vector<QString> m_calls;
};

} // namespace kivo
