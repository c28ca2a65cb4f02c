#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QSet>
#include <QString>

#include <algorithm>
#include <iterator>
#include <vector>

namespace kivo {

// The base of a list model whose rows carry a key (a record's id, a heading's name). A new list
// updates the rows in place by key: rows whose key stays keep their place in the view (and the
// scroll position stays), vanished rows go, and only keys never shown before get an entrance.
// A Row has `QString key`, `bool heading` and `QDateTime revealStart`.
class KeyedListModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    // The last moment at which an entrance or a change is still moving.
    QDateTime animatedUntil() const { return m_animatedUntil; }

protected:
    // Moves the end of the animation to until, if later.
    void extendAnimation(const QDateTime &until)
    {
        if (!m_animatedUntil.isValid() || until > m_animatedUntil)
            m_animatedUntil = until;
    }

    // Replaces rows by next. A kept key's row takes the incoming one when changed(kept, incoming)
    // says it differs (which may stamp the incoming row); it keeps its entrance. A new key's row
    // enters at now over revealMs when animate (headings never do).
    template <class Row, class Changed>
    void replaceRows(std::vector<Row> &rows, std::vector<Row> next, const QDateTime &now, bool animate, int revealMs,
        Changed &&changed)
    {
        if (rows.empty()) {
            // The first fill, as the steps below would do it: nothing to remove or move, one run
            // of new rows.
            if (next.empty())
                return;
            beginInsertRows({}, 0, int(next.size()) - 1);
            m_seen.reserve(m_seen.size() + qsizetype(next.size()));
            for (Row &r : next) {
                if (animate && !r.heading && !m_seen.contains(r.key)) {
                    r.revealStart = now;
                    extendAnimation(now.addMSecs(revealMs));
                }
                m_seen.insert(r.key);
            }
            rows = std::move(next);
            endInsertRows();
            return;
        }
        QSet<QString> nextKeys;
        nextKeys.reserve(qsizetype(next.size()));
        for (const Row &r : next)
            nextKeys.insert(r.key);

        // Rows that are gone, in runs from the back so the indices before them stay valid.
        for (int i = int(rows.size()) - 1; i >= 0;) {
            if (nextKeys.contains(rows[size_t(i)].key)) {
                --i;
                continue;
            }
            int first = i;
            while (first > 0 && !nextKeys.contains(rows[size_t(first - 1)].key))
                --first;
            beginRemoveRows({}, first, i);
            rows.erase(rows.begin() + first, rows.begin() + i + 1);
            endRemoveRows();
            i = first - 1;
        }

        // Sized for the rows that come too, and the seen keys for them: a long list would grow
        // both again and again.
        QSet<QString> present;
        present.reserve(qsizetype(rows.size() + next.size()));
        m_seen.reserve(m_seen.size() + qsizetype(next.size()));
        for (const Row &r : rows)
            present.insert(r.key);

        for (int i = 0; i < int(next.size()); ++i) {
            Row &incoming = next[size_t(i)];
            if (i < int(rows.size()) && rows[size_t(i)].key == incoming.key) {
                Row &kept = rows[size_t(i)];
                if (!changed(kept, incoming))
                    continue;
                incoming.revealStart = kept.revealStart;
                kept = std::move(incoming);
                emit dataChanged(index(i), index(i));
                continue;
            }
            if (present.contains(incoming.key)) {
                // A kept row further down moves up to its new place.
                int from = i + 1;
                while (rows[size_t(from)].key != incoming.key)
                    ++from;
                beginMoveRows({}, from, from, {}, i);
                Row moved = std::move(rows[size_t(from)]);
                rows.erase(rows.begin() + from);
                rows.insert(rows.begin() + i, std::move(moved));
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
                    extendAnimation(now.addMSecs(revealMs));
                }
                m_seen.insert(r.key);
                present.insert(r.key);
            }
            rows.insert(rows.begin() + i, std::make_move_iterator(next.begin() + i),
                std::make_move_iterator(next.begin() + last + 1));
            endInsertRows();
            i = last;
        }
    }

    // The rows' count and data for a flat list: the display and accessible text (a heading's name
    // or title(row)), then Qt::UserRole + 1 the key, + 2 whether a heading, + 3 id(row) ("" for a
    // heading).
    template <class Row>
    static int countOf(const std::vector<Row> &rows, const QModelIndex &parent)
    {
        return parent.isValid() ? 0 : int(rows.size());
    }
    template <class Row, class Title, class Id>
    static QVariant dataOf(const std::vector<Row> &rows, const QModelIndex &index, int role, Title &&title, Id &&id)
    {
        if (!index.isValid() || index.row() >= int(rows.size()))
            return {};
        const Row &r = rows[size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return r.heading ? r.name : title(r);
        case Qt::UserRole + 1:
            return r.key;
        case Qt::UserRole + 2:
            return r.heading;
        case Qt::UserRole + 3:
            return r.heading ? QString() : id(r);
        default:
            return {};
        }
    }

    // The row of a key, or -1.
    template <class Row>
    static int rowOfKey(const std::vector<Row> &rows, const QString &key)
    {
        const auto it = std::find_if(rows.begin(), rows.end(), [&](const Row &r) { return r.key == key; });
        return it == rows.end() ? -1 : int(it - rows.begin());
    }

    // One row per record, the first of a repeated id standing (a repeated id would make two rows
    // with one key), each made by make(record, index among the rows).
    template <class Row, class Record, class Make>
    static std::vector<Row> uniqueRows(const std::vector<Record> &records, Make &&make)
    {
        std::vector<Row> rows;
        rows.reserve(records.size());
        // Sized for every record at once, and each id hashed once: a long list would otherwise
        // grow the set again and again.
        QSet<QString> ids;
        ids.reserve(qsizetype(records.size()));
        for (const Record &record : records) {
            const qsizetype before = ids.size();
            ids.insert(record.id);
            if (ids.size() == before)
                continue;
            rows.push_back(make(record, int(rows.size())));
        }
        return rows;
    }

private:
    QSet<QString> m_seen;
    QDateTime m_animatedUntil;
};

} // namespace kivo
