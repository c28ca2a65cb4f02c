/*
 * Feeds one thread's messages to its views and picks the smallest change notice for each new list:
 * none when equal, an insert when rows were only added at the end, single-row changes when the ids
 * match, a reset otherwise. Alongside, it keeps the moment each id first arrived, from which a
 * fade can be worked out.
 */
#include "features/messages/presentation/ThreadListModel.h"

#include <algorithm>

namespace kivo {

// An id already known keeps its first moment, a negative one included, so a message that comes
// back in a reset does not fade again.
void ThreadListModel::remember(const std::vector<ChatMessage> &messages, size_t from, std::chrono::milliseconds moment)
{
    for (size_t i = from; i < messages.size(); ++i)
        if (!m_seen.contains(messages[i].id))
            m_seen.insert(messages[i].id, moment);
}

void ThreadListModel::setMessages(std::vector<ChatMessage> messages, std::chrono::milliseconds moment)
{
    if (messages == m_rows)
        return;
    const size_t old = m_rows.size();
    // The old rows must be an unchanged prefix: 3 rows growing to 5 insert rows 3 to 4, while a
    // read mark changed among the first 3 in the same reload ends in the reset.
    const bool extends = messages.size() > old && std::equal(m_rows.begin(), m_rows.end(), messages.begin());
    if (extends) {
        // Done before the insert is announced, so that fadeStart already has its answer when a
        // view paints the new rows.
        remember(messages, old, moment);
        beginInsertRows({}, int(old), int(messages.size()) - 1);
        m_rows = std::move(messages);
        endInsertRows();
        return;
    }
    const bool sameIds = messages.size() == old
        && std::equal(m_rows.begin(), m_rows.end(), messages.begin(),
            [](const ChatMessage &a, const ChatMessage &b) { return a.id == b.id; });
    if (sameIds) {
        // Read marks and the like: only the rows that changed.
        for (size_t i = 0; i < old; ++i) {
            if (m_rows[i] == messages[i])
                continue;
            // Stored before the signal, so a view that reads the row on dataChanged gets the new
            // message.
            m_rows[i] = std::move(messages[i]);
            emit dataChanged(index(int(i)), index(int(i)));
        }
        return;
    }
    remember(messages, 0, moment);
    beginResetModel();
    m_rows = std::move(messages);
    endResetModel();
}

int ThreadListModel::rowOf(const QString &messageId) const
{
    // Newest first: the rows that change are usually at the bottom.
    for (size_t i = m_rows.size(); i-- > 0;)
        if (m_rows[i].id == messageId)
            return int(i);
    return -1;
}

std::chrono::milliseconds ThreadListModel::fadeStart(const QString &messageId) const
{
    return m_seen.value(messageId, std::chrono::milliseconds(-1));
}

void ThreadListModel::touch(const QString &messageId)
{
    const int row = rowOf(messageId);
    if (row >= 0)
        emit dataChanged(index(row), index(row));
}

int ThreadListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ThreadListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const ChatMessage &m = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return m.body;
    case Qt::AccessibleTextRole:
        return m.hasPhoto ? QStringLiteral("Foto. Toca para ampliarla") : m.body;
    default:
        return {};
    }
}

} // namespace kivo
