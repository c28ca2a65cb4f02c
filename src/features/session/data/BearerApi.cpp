#include "features/session/data/BearerApi.h"

#include "features/session/data/TokenStore.h"

namespace kivo {

BearerApi::BearerApi(std::shared_ptr<const ApiClient> client, std::shared_ptr<TokenStore> tokens)
    : m_client(std::move(client)), m_tokens(std::move(tokens))
{ }

namespace {

// Takes its arguments by value, so the frame owns them whatever becomes of the API object.
QCoro::Task<BearerApi::Authorized> authorizeWith(
    std::shared_ptr<const ApiClient> client, std::shared_ptr<TokenStore> tokens)
{
    QString token = co_await requireToken(std::move(tokens));
    co_return BearerApi::Authorized { std::move(client), std::move(token) };
}

} // namespace

QCoro::Task<BearerApi::Authorized> BearerApi::authorize() const
{
    return authorizeWith(m_client, m_tokens);
}

} // namespace kivo
