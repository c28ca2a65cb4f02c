#pragma once

#include "core/state/ProviderContainer.h"
#include "features/assistant/data/AssistantChatRecords.h"
#include "features/session/data/BearerApi.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kivo {

// The failure of every chat call: a message fit to show and the failure's code, none when the
// client raised it itself (no session).
class ChatUnavailable : public std::exception
{
public:
    explicit ChatUnavailable(QString message, std::optional<QString> code = std::nullopt);

    const QString &message() const { return m_message; }
    const std::optional<QString> &code() const { return m_code; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::optional<QString> m_code;
    std::string m_what;
};

// The assistant's chat on the service. Every failure of a request arrives as ChatUnavailable; an
// answer that does not read as its record fails with the reading error itself.
class AssistantChat
{
public:
    virtual ~AssistantChat() = default;

    virtual QCoro::Task<std::vector<ChatConversation>> conversations() const = 0;
    virtual QCoro::Task<std::vector<AssistantChatMessage>> messages(QString conversationId) const = 0;
    // The only request that may take up to 90 seconds.
    virtual QCoro::Task<ChatReply> ask(ChatRequest request) const = 0;
    // The service's message about what it did.
    virtual QCoro::Task<QString> confirm(QString actionId) const = 0;
    virtual QCoro::Task<> cancel(QString actionId) const = 0;
    virtual QCoro::Task<> remove(QString conversationId) const = 0;
    virtual QCoro::Task<> removeAll() const = 0;
};

// The chat over ApiClient with the stored session token. Ids go into the paths as one encoded
// segment; "", "." and ".." are refused before anything is sent.
class ApiAssistantChat final : public AssistantChat, public BearerApi
{
public:
    using BearerApi::BearerApi;

    QCoro::Task<std::vector<ChatConversation>> conversations() const override;
    QCoro::Task<std::vector<AssistantChatMessage>> messages(QString conversationId) const override;
    QCoro::Task<ChatReply> ask(ChatRequest request) const override;
    QCoro::Task<QString> confirm(QString actionId) const override;
    QCoro::Task<> cancel(QString actionId) const override;
    QCoro::Task<> remove(QString conversationId) const override;
    QCoro::Task<> removeAll() const override;
};

// A fresh request id: a version-4 UUID from the system's secure random source, lower-case.
QString newRequestId();

// The one chat client, kept for the whole run.
extern const Provider<std::shared_ptr<AssistantChat>> assistantChatProvider;
// The user's stored conversations, in the service's order; released when nothing watches them.
extern const QueryProvider<std::vector<ChatConversation>> conversationsListProvider;

} // namespace kivo
