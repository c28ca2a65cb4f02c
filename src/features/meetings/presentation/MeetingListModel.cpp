#include "features/meetings/presentation/MeetingListModel.h"

#include "core/widgets/Reveal.h"
#include "features/tasks/domain/TaskLabels.h"

#include <algorithm>

namespace kivo {

MeetingListModel::MeetingListModel(QObject *parent) : QAbstractListModel(parent) { }

std::vector<MeetingListModel::Row> MeetingListModel::plainRows(const std::vector<Meeting> &meetings)
{
    std::vector<Row> rows;
    rows.reserve(meetings.size());
    QSet<QString> ids;
    int index = 0;
    for (const Meeting &m : meetings) {
        // A repeated id would make two rows with one key: the first one stands.
        if (ids.contains(m.id))
            continue;
        ids.insert(m.id);
        Row r;
        r.key = m.id;
        r.meeting = m;
        r.revealIndex = index++;
        rows.push_back(std::move(r));
    }
    return rows;
}

QString MeetingListModel::dayHeading(const QDateTime &moment, const QDateTime &now)
{
    const QString label = dueLabel(moment, now);
    const qsizetype comma = label.indexOf(QLatin1Char(','));
    return comma < 0 ? label : label.left(comma);
}

std::vector<MeetingListModel::Row> MeetingListModel::agendaRows(const std::vector<Meeting> &meetings, const QDateTime &now)
{
    std::vector<Row> rows;
    rows.reserve(meetings.size() + meetings.size() / 2);
    QSet<QString> ids;
    QString previous;
    bool first = true;
    for (const Meeting &m : meetings) {
        if (ids.contains(m.id))
            continue;
        ids.insert(m.id);
        const QString heading = dayHeading(m.startsAt, now);
        if (first || heading != previous) {
            Row h;
            h.key = QLatin1Char('/') + m.id;
            h.heading = true;
            h.name = heading;
            rows.push_back(std::move(h));
        }
        first = false;
        previous = heading;
        Row r;
        r.key = m.id;
        r.meeting = m;
        rows.push_back(std::move(r));
    }
    return rows;
}

void MeetingListModel::setRows(std::vector<Row> next, const QDateTime &now, bool animate)
{
    QSet<QString> nextKeys;
    nextKeys.reserve(qsizetype(next.size()));
    for (const Row &r : next)
        nextKeys.insert(r.key);

    // Rows that are gone, in runs from the back so the indices before them stay valid.
    for (int i = int(m_rows.size()) - 1; i >= 0;) {
        if (nextKeys.contains(m_rows[size_t(i)].key)) {
            --i;
            continue;
        }
        int first = i;
        while (first > 0 && !nextKeys.contains(m_rows[size_t(first - 1)].key))
            --first;
        beginRemoveRows({}, first, i);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + i + 1);
        endRemoveRows();
        i = first - 1;
    }

    QSet<QString> present;
    present.reserve(qsizetype(m_rows.size()));
    for (const Row &r : m_rows)
        present.insert(r.key);

    for (int i = 0; i < int(next.size()); ++i) {
        Row &incoming = next[size_t(i)];
        if (i < int(m_rows.size()) && m_rows[size_t(i)].key == incoming.key) {
            Row &kept = m_rows[size_t(i)];
            if (kept.heading == incoming.heading && kept.name == incoming.name && kept.meeting == incoming.meeting
                && kept.revealIndex == incoming.revealIndex)
                continue;
            incoming.revealStart = kept.revealStart;
            kept = std::move(incoming);
            emit dataChanged(index(i), index(i));
            continue;
        }
        if (present.contains(incoming.key)) {
            // A kept row further down moves up to its new place.
            int from = i + 1;
            while (m_rows[size_t(from)].key != incoming.key)
                ++from;
            beginMoveRows({}, from, from, {}, i);
            Row moved = std::move(m_rows[size_t(from)]);
            m_rows.erase(m_rows.begin() + from);
            m_rows.insert(m_rows.begin() + i, std::move(moved));
            endMoveRows();
            --i; // compare again at the same place, now with the same key
            continue;
        }
        // A run of new keys goes in at once.
        int last = i;
        while (last + 1 < int(next.size()) && !present.contains(next[size_t(last + 1)].key))
            ++last;
        beginInsertRows({}, i, last);
        for (int k = i; k <= last; ++k) {
            Row &r = next[size_t(k)];
            if (animate && !r.heading && !m_seen.contains(r.key)) {
                r.revealStart = now;
                const QDateTime until = now.addMSecs(Reveal::durationMs);
                if (!m_animatedUntil.isValid() || until > m_animatedUntil)
                    m_animatedUntil = until;
            }
            m_seen.insert(r.key);
            present.insert(r.key);
        }
        m_rows.insert(m_rows.begin() + i, std::make_move_iterator(next.begin() + i),
            std::make_move_iterator(next.begin() + last + 1));
        endInsertRows();
        i = last;
    }
}

int MeetingListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MeetingListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row &r = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return r.heading ? r.name : r.meeting.title;
    case KeyRole:
        return r.key;
    case HeadingRole:
        return r.heading;
    case MeetingIdRole:
        return r.heading ? QString() : r.meeting.id;
    default:
        return {};
    }
}

int MeetingListModel::rowOf(const QString &key) const
{
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (m_rows[size_t(i)].key == key)
            return i;
    return -1;
}

} // namespace kivo
