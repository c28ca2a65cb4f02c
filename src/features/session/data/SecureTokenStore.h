#pragma once

#include "core/platform/SecureStore.h"
#include "features/session/data/TokenStore.h"

#include <memory>

namespace kivo {

// The session token in the system's secure store, under one entry. The client is the entry's only
// writer (one runs per user, and it writes only through here), so what it last read or wrote is kept
// in memory and handed out again: a signed-in session asks the secure store once, not at every
// request. The token is kept nowhere else.
class SecureTokenStore final : public TokenStore
{
public:
    static const QString serviceName; // "KivoBot"
    static const QString entryName; // "kivo_session_token"

    explicit SecureTokenStore(std::shared_ptr<SecureStore> store);

    QCoro::Task<std::optional<QString>> read() override;
    QCoro::Task<> write(QString token) override;
    QCoro::Task<> clear() override;

    struct Known;

private:
    std::shared_ptr<SecureStore> m_store;
    std::shared_ptr<Known> m_known;
};

} // namespace kivo
