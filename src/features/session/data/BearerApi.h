#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace kivo {

class ApiClient;
class TokenStore;

// The base of every API object that speaks for the signed-in user. A request starts with
// `co_await authorize()`, which reads the stored token (failing with "not_authenticated" and sending
// nothing when none is stored) and hands back the client with the token. The caller uses only what it
// got back: nothing of `this` is read after the first co_await, so an API object may go while its
// request runs.
class BearerApi
{
public:
    BearerApi(std::shared_ptr<const ApiClient> client, std::shared_ptr<TokenStore> tokens);
    virtual ~BearerApi() = default;

    struct Authorized
    {
        std::shared_ptr<const ApiClient> client;
        QString token;
    };

protected:
    QCoro::Task<Authorized> authorize() const;

private:
    std::shared_ptr<const ApiClient> m_client;
    std::shared_ptr<TokenStore> m_tokens;
};

} // namespace kivo
