#include "features/messages/data/MessagesApi.h"

#include "core/json/JsonReader.h"
#include "core/network/ApiClient.h"
#include "core/network/PathSegment.h"
#include "features/auth/data/TokenStore.h"

namespace kivo {

namespace {

QString withPath(const QString &personId)
{
    return QStringLiteral("/messages/with/") + pathSegment(personId);
}

} // namespace

MessagesApi::MessagesApi(std::shared_ptr<const ApiClient> client, std::shared_ptr<TokenStore> tokens)
    : m_client(std::move(client)), m_tokens(std::move(tokens))
{ }

QCoro::Task<QString> MessagesApi::token() const
{
    return requireToken(m_tokens);
}

QCoro::Task<std::vector<Conversation>> MessagesApi::conversations() const
{
    const QString t = co_await token();
    const auto result = co_await m_client->get(QStringLiteral("/messages/conversations"), t);
    co_return Conversation::listFromJson(answerOrNull(result));
}

QCoro::Task<std::vector<ChatMessage>> MessagesApi::history(QString personId) const
{
    const QString t = co_await token();
    const auto result = co_await m_client->get(withPath(personId), t);
    co_return ChatMessage::listFromJson(answerOrNull(result));
}

QCoro::Task<qint64> MessagesApi::unread() const
{
    const QString t = co_await token();
    const auto result = co_await m_client->get(QStringLiteral("/messages/unread"), t);
    co_return JsonReader(answerOrNull(result)).integer("unread");
}

QCoro::Task<> MessagesApi::markRead(QString personId) const
{
    const QString t = co_await token();
    PostOptions options;
    options.token = t;
    co_await m_client->post(withPath(personId) + QStringLiteral("/read"), std::move(options));
}

QCoro::Task<> MessagesApi::send(QString personId, QString text) const
{
    const QString t = co_await token();
    Json body = Json::object();
    body["recipient_id"] = toJson(personId);
    body["body"] = toJson(text);
    PostOptions options;
    options.body = body;
    options.token = t;
    co_await m_client->post(QStringLiteral("/messages"), std::move(options));
}

QCoro::Task<> MessagesApi::sendPhoto(QString personId, QString fileName, QByteArray bytes) const
{
    const QString t = co_await token();
    co_await m_client->upload(withPath(personId) + QStringLiteral("/photo"), bytes, fileName, t);
}

QCoro::Task<QByteArray> MessagesApi::photo(QString messageId) const
{
    const QString t = co_await token();
    co_return co_await m_client->download(
        QStringLiteral("/messages/") + pathSegment(messageId) + QStringLiteral("/photo"), t);
}

} // namespace kivo
