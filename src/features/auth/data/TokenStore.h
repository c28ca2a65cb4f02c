#pragma once

#include <QCoro/QCoroTask>
#include <QString>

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

} // namespace kivo
