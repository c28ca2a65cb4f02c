#pragma once

#include "features/messages/domain/ChatMessage.h"

#include <QAbstractListModel>
#include <QHash>

#include <chrono>
#include <vector>

namespace kivo {

// The bubbles of one thread, oldest first. A reload that brings the same messages changes nothing;
// one that only adds messages at the end inserts just those rows, so the rows above are not laid out
// again and the scroll position holds.
class ThreadListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { messageRole = Qt::UserRole + 1 };
    using QAbstractListModel::QAbstractListModel;

    // moment: the animation clock's now, when the rows first shown should fade in; a negative one
    // shows them at once.
    void setMessages(std::vector<ChatMessage> messages, std::chrono::milliseconds moment);
    const ChatMessage &at(int row) const { return m_rows[size_t(row)]; }
    int rowOf(const QString &messageId) const;
    // When the message's fade began; negative for none.
    std::chrono::milliseconds fadeStart(const QString &messageId) const;
    // Tells the views that a row changed size (its photo arrived).
    void touch(const QString &messageId);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    void remember(const std::vector<ChatMessage> &messages, size_t from, std::chrono::milliseconds moment);

    std::vector<ChatMessage> m_rows;
    // Every id ever shown, with the moment its fade began: a fade plays once per message.
    QHash<QString, std::chrono::milliseconds> m_seen;
};

} // namespace kivo
