#pragma once

#include "features/messages/domain/ChatMessage.h"
#include "features/messages/domain/Conversation.h"
#include "features/session/data/BearerApi.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace kivo {

// The client of "/messages". Every operation reads the stored token first; without one it fails
// with "not_authenticated" and sends nothing. Answers are read strictly (ReadError on any fault).
class MessagesApi final : public BearerApi
{
public:
    using BearerApi::BearerApi;

    QCoro::Task<std::vector<Conversation>> conversations() const;
    QCoro::Task<std::vector<ChatMessage>> history(QString personId) const;
    QCoro::Task<qint64> unread() const;
    QCoro::Task<> markRead(QString personId) const;
    QCoro::Task<> send(QString personId, QString text) const;
    QCoro::Task<> sendPhoto(QString personId, QString fileName, QByteArray bytes) const;
    QCoro::Task<QByteArray> photo(QString messageId) const;

private:
};

} // namespace kivo
