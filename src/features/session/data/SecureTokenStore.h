#pragma once

#include "core/platform/SecureStore.h"
#include "features/session/data/TokenStore.h"

#include <memory>

namespace kivo {

// The session token in the system's secure store, under one entry.
class SecureTokenStore final : public TokenStore
{
public:
    static const QString serviceName; // "KivoBot"
    static const QString entryName; // "kivo_session_token"

    explicit SecureTokenStore(std::shared_ptr<SecureStore> store);

    QCoro::Task<std::optional<QString>> read() override;
    QCoro::Task<> write(QString token) override;
    QCoro::Task<> clear() override;

private:
    std::shared_ptr<SecureStore> m_store;
};

} // namespace kivo
