/*
 * Sends each messaging operation as one authorized HTTP request and turns the answers to the reads
 * into domain values. Every method first awaits authorize(), so the client and token used for a
 * request come from the same call. The JSON reads pass their answer through answerOrNull() to a
 * parser, photo() hands back raw bytes, and the writes ignore what the server answers.
 */
#include "features/messages/data/MessagesApi.h"

#include "core/json/JsonReader.h"
#include "core/network/ApiClient.h"
#include "core/network/PathSegment.h"

namespace kivo {

namespace {

// The shared stem for calls about one person: history() requests it as it is, markRead() appends
// "/read" and sendPhoto() "/photo".
QString withPath(const QString &personId)
{
    return QStringLiteral("/messages/with/") + pathSegment(personId);
}

} // namespace

QCoro::Task<std::vector<Conversation>> MessagesApi::conversations() const
{
    const Authorized a = co_await authorize();
    const auto result = co_await a.client->get(QStringLiteral("/messages/conversations"), a.token);
    co_return Conversation::listFromJson(answerOrNull(result));
}

// The id is taken by value because the coroutine keeps its own copy across the co_await; a
// reference to a caller's temporary could dangle by then.
QCoro::Task<std::vector<ChatMessage>> MessagesApi::history(QString personId) const
{
    const Authorized a = co_await authorize();
    const auto result = co_await a.client->get(withPath(personId), a.token);
    co_return ChatMessage::listFromJson(answerOrNull(result));
}

QCoro::Task<qint64> MessagesApi::unread() const
{
    const Authorized a = co_await authorize();
    const auto result = co_await a.client->get(QStringLiteral("/messages/unread"), a.token);
    co_return JsonReader(answerOrNull(result)).integer("unread");
}

QCoro::Task<> MessagesApi::markRead(QString personId) const
{
    const Authorized a = co_await authorize();
    PostOptions options;
    options.token = a.token;
    co_await a.client->post(withPath(personId) + QStringLiteral("/read"), std::move(options));
}

QCoro::Task<> MessagesApi::send(QString personId, QString text) const
{
    const Authorized a = co_await authorize();
    // Here the recipient travels in the body, not in the path as in sendPhoto().
    Json body = Json::object();
    body["recipient_id"] = toJson(personId);
    body["body"] = toJson(text);
    PostOptions options;
    options.body = body;
    options.token = a.token;
    co_await a.client->post(QStringLiteral("/messages"), std::move(options));
}

QCoro::Task<> MessagesApi::sendPhoto(QString personId, QString fileName, QByteArray bytes) const
{
    const Authorized a = co_await authorize();
    co_await a.client->upload(withPath(personId) + QStringLiteral("/photo"), bytes, fileName, a.token);
}

QCoro::Task<QByteArray> MessagesApi::photo(QString messageId) const
{
    const Authorized a = co_await authorize();
    co_return co_await a.client->download(
        QStringLiteral("/messages/") + pathSegment(messageId) + QStringLiteral("/photo"), a.token);
}

} // namespace kivo
