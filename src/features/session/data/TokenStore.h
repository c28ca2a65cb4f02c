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

// Whether the token can travel as a header value: not empty and visible ASCII only (0x21..0x7E).
// Anything else could end the header early and smuggle another header or request.
bool isUsableToken(const QString &token);

// The token for a request of a signed-in user; fails with ApiFailure "not_authenticated" when none
// is stored, or the stored one is not usable, so that nothing is sent.
QCoro::Task<QString> requireToken(std::shared_ptr<TokenStore> store);

} // namespace kivo
