/*
 * Turns chat operations into authorized requests and their answers into records. Each
 * ApiAssistantChat method hands the authorize() task and a step to guarded, which waits for the
 * session, runs the step with it and translates request failures. The steps capture ids and
 * requests by value, because they can still be running after the method has returned. The
 * providers at the end supply the shared client and the conversation list read through it.
 */
#include "features/assistant/data/AssistantChat.h"

#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/network/PathSegment.h"
#include "features/session/data/TokenStoreProvider.h"

#include <QRandomGenerator>

#include <chrono>
#include <functional>

namespace kivo {

// m_what is built from m_code, not from the moved-from parameter, so it relies on m_code being
// declared first. A code "x" gives "ChatUnavailable(x)", no code "ChatUnavailable()".
ChatUnavailable::ChatUnavailable(QString message, std::optional<QString> code)
    : m_message(std::move(message))
    , m_code(std::move(code))
    , m_what("ChatUnavailable(" + (m_code ? m_code->toStdString() : std::string()) + ")")
{ }

namespace {

using Session = BearerApi::Authorized;

template<typename T>
using Step = std::function<QCoro::Task<T>(Session)>;

constexpr std::chrono::seconds askTimeout { 90 };

// One operation: the stored token first (none: "Inicia sesión de nuevo." without a code, nothing
// sent), then the step with it. A failure of the request becomes ChatUnavailable with its message
// and code; anything else (a store failure, an answer that does not read) passes through. The step
// holds everything it needs, so the API object may go meanwhile.
template<typename T>
QCoro::Task<T> guarded(QCoro::Task<Session> authorizing, Step<T> step)
{
    // Declared outside the try so the second block can use it. Two blocks keep a missing session,
    // which gets its own text, apart from a failure of the request itself.
    std::optional<Session> session;
    try {
        session = co_await std::move(authorizing);
    } catch (const ApiFailure &f) {
        if (f.code() == ApiFailure::notAuthenticatedCode)
            throw ChatUnavailable(QStringLiteral("Inicia sesión de nuevo."));
        throw ChatUnavailable(f.message(), f.code());
    }
    try {
        // Awaited inside the try, so a failure thrown after the step has suspended is caught as
        // well. step is a parameter held in this coroutine's frame, which keeps the lambda's
        // captures valid until it finishes.
        co_return co_await step(std::move(*session));
    } catch (const ApiFailure &f) {
        throw ChatUnavailable(f.message(), f.code());
    }
}

QString conversationPath(const QString &id)
{
    return QStringLiteral("/assistant/conversations/") + pathSegment(id);
}

// Only the id is encoded; verb goes in as it is, so callers pass plain literals. Id "a1" with
// "confirm" gives "/assistant/actions/a1/confirm".
QString actionPath(const QString &id, const char *verb)
{
    return QStringLiteral("/assistant/actions/") + pathSegment(id) + QLatin1Char('/') + QLatin1String(verb);
}

// Session and path are taken by value so that the coroutine frame has its own copies for the whole
// wait.
QCoro::Task<ApiClient::Result> postEmpty(Session s, QString path)
{
    PostOptions options;
    options.token = s.token;
    co_return co_await s.client->post(std::move(path), std::move(options));
}

} // namespace

QCoro::Task<std::vector<ChatConversation>> ApiAssistantChat::conversations() const
{
    // This method is not a coroutine: authorize() is called right away, while the object exists,
    // and the step does not capture this.
    return guarded<std::vector<ChatConversation>>(
        authorize(), [](Session s) -> QCoro::Task<std::vector<ChatConversation>> {
            const auto answer = co_await s.client->get(QStringLiteral("/assistant/conversations"), s.token);
            co_return ChatConversation::listFromJson(answerOrNull(answer));
        });
}

QCoro::Task<std::vector<AssistantChatMessage>> ApiAssistantChat::messages(QString conversationId) const
{
    return guarded<std::vector<AssistantChatMessage>>(
        authorize(), [conversationId](Session s) -> QCoro::Task<std::vector<AssistantChatMessage>> {
            // Built inside the step, so an id that pathSegment refuses surfaces through the
            // awaited task and not from the call itself.
            const QString path = conversationPath(conversationId) + QStringLiteral("/messages");
            const auto answer = co_await s.client->get(path, s.token);
            co_return AssistantChatMessage::listFromJson(answerOrNull(answer));
        });
}

QCoro::Task<ChatReply> ApiAssistantChat::ask(ChatRequest request) const
{
    return guarded<ChatReply>(authorize(), [request](Session s) -> QCoro::Task<ChatReply> {
        PostOptions options;
        options.body = request.toJson();
        options.token = s.token;
        // A deadline for the whole exchange: the service may think for a while.
        options.timeout = askTimeout;
        const auto answer = co_await s.client->post(QStringLiteral("/assistant/chat"), std::move(options));
        co_return ChatReply::fromJson(answerOrNull(answer));
    });
}

QCoro::Task<QString> ApiAssistantChat::confirm(QString actionId) const
{
    return guarded<QString>(authorize(), [actionId](Session s) -> QCoro::Task<QString> {
        const auto answer = co_await postEmpty(s, actionPath(actionId, "confirm"));
        co_return JsonReader(answerOrNull(answer)).string("message");
    });
}

QCoro::Task<> ApiAssistantChat::cancel(QString actionId) const
{
    // The answer's content is ignored; completing without an exception is the whole result.
    return guarded<void>(authorize(),
        [actionId](Session s) -> QCoro::Task<> { co_await postEmpty(s, actionPath(actionId, "cancel")); });
}

QCoro::Task<> ApiAssistantChat::remove(QString conversationId) const
{
    return guarded<void>(authorize(), [conversationId](Session s) -> QCoro::Task<> {
        co_await s.client->del(conversationPath(conversationId), s.token);
    });
}

QCoro::Task<> ApiAssistantChat::removeAll() const
{
    return guarded<void>(authorize(), [](Session s) -> QCoro::Task<> {
        // The same path as the list request: without an id, the delete applies to the whole
        // collection.
        co_await s.client->del(QStringLiteral("/assistant/conversations"), s.token);
    });
}

QString newRequestId()
{
    // Four 32-bit words are the 16 bytes of a UUID.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QByteArray bytes(reinterpret_cast<const char *>(words), sizeof(words));
    // The upper half of byte 6 becomes the version, 4, and the top two bits of byte 8 become the
    // variant, binary 10. So 0xA7 turns into 0x47 and 0xFF into 0xBF; the other 122 bits stay
    // random.
    bytes[6] = char((quint8(bytes[6]) & 0x0F) | 0x40);
    bytes[8] = char((quint8(bytes[8]) & 0x3F) | 0x80);
    const QString hex = QString::fromLatin1(bytes.toHex());
    // The 32 digits are cut 8-4-4-4-12. Byte 6 starts at digit 12, so the third group begins with
    // 4 and the fourth with 8, 9, a or b.
    return hex.mid(0, 8) + QLatin1Char('-') + hex.mid(8, 4) + QLatin1Char('-') + hex.mid(12, 4)
        + QLatin1Char('-') + hex.mid(16, 4) + QLatin1Char('-') + hex.mid(20, 12);
}

namespace {

// The frame holds the client, whatever becomes of the provider's element meanwhile.
QCoro::Task<std::vector<ChatConversation>> listConversations(std::shared_ptr<AssistantChat> chat)
{
    co_return co_await chat->conversations();
}

} // namespace

const Provider<std::shared_ptr<AssistantChat>> assistantChatProvider(
    Keep::Kept, "assistantChatProvider", [](Ref &ref) -> std::shared_ptr<AssistantChat> {
        // watch ties the chat to both dependencies, so it is rebuilt when one changes; the list
        // below uses read and does not follow a new client by itself.
        return std::make_shared<ApiAssistantChat>(
            ref.watch(apiClientProvider), ref.watch(tokenStoreProvider));
    });

const QueryProvider<std::vector<ChatConversation>> conversationsListProvider(Keep::AutoRelease,
    "conversationsListProvider", [](Ref ref) { return listConversations(ref.read(assistantChatProvider)); });

} // namespace kivo
