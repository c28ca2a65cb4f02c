#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace kivo {

// The secure store of the one session token.
class TokenStore
{
public:
    virtual ~TokenStore() = default;
    // The stored token, or nothing.
    virtual QCoro::Task<std::optional<QString>> read() = 0;
    virtual QCoro::Task<> write(QString token) = 0;
    virtual QCoro::Task<> clear() = 0;
};

// The token for a request of a signed-in user; fails with ApiFailure "not_authenticated" when none
// is stored, so that nothing is sent.
QCoro::Task<QString> requireToken(std::shared_ptr<TokenStore> store);

} // namespace kivo
