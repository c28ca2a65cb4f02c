#include "features/tasks/presentation/TaskListModel.h"

#include "core/widgets/Reveal.h"

#include <algorithm>
#include <map>

namespace kivo {

namespace {
constexpr int changeMs = 220;

QString headingKey(const QString &name)
{
    // Headings and task rows live in different key spaces: a task key always holds a "/" after
    // the name, a heading key starts with one.
    return QLatin1Char('/') + name;
}
} // namespace

TaskListModel::TaskListModel(QObject *parent) : QAbstractListModel(parent) { }

std::vector<TaskListModel::Row> TaskListModel::plainRows(const std::vector<Task> &tasks)
{
    std::vector<Row> rows;
    rows.reserve(tasks.size());
    int index = 0;
    QSet<QString> ids;
    for (const Task &t : tasks) {
        // A repeated id would make two rows with one key: the first one stands.
        if (ids.contains(t.id))
            continue;
        ids.insert(t.id);
        Row r;
        r.key = t.id;
        r.task = t;
        r.revealIndex = index++;
        rows.push_back(std::move(r));
    }
    return rows;
}

std::vector<TaskListModel::Row> TaskListModel::groupedRows(const std::vector<Task> &tasks)
{
    // QString's operator< compares UTF-16 code units: "Zoe" < "ana" < "Álvaro".
    std::map<QString, std::vector<const Task *>> groups;
    for (const Task &t : tasks) {
        for (const TaskAssignee &a : t.assignees) {
            auto &group = groups[a.displayName];
            // Two assignees of one task with the same name list it once in their shared group.
            if (group.empty() || group.back() != &t)
                group.push_back(&t);
        }
    }
    std::vector<Row> rows;
    for (const auto &[name, members] : groups) {
        Row h;
        h.key = headingKey(name);
        h.heading = true;
        h.name = name;
        rows.push_back(std::move(h));
        QSet<QString> ids;
        for (const Task *t : members) {
            if (ids.contains(t->id))
                continue;
            ids.insert(t->id);
            Row r;
            r.key = name + QLatin1Char('/') + t->id;
            r.task = *t;
            rows.push_back(std::move(r));
        }
    }
    return rows;
}

void TaskListModel::setRows(std::vector<Row> next, const QDateTime &now, bool animate)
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

    const auto revealDuration = std::chrono::milliseconds(Reveal::durationMs);
    auto stampNew = [&](Row &r) {
        if (animate && !r.heading && !m_seen.contains(r.key)) {
            r.revealStart = now;
            m_animatedUntil = std::max(m_animatedUntil.isValid() ? m_animatedUntil : now,
                now.addMSecs(revealDuration.count()));
        }
        m_seen.insert(r.key);
    };

    for (int i = 0; i < int(next.size()); ++i) {
        Row &incoming = next[size_t(i)];
        if (i < int(m_rows.size()) && m_rows[size_t(i)].key == incoming.key) {
            Row &kept = m_rows[size_t(i)];
            const bool changed = kept.heading != incoming.heading || kept.name != incoming.name
                || !(kept.task == incoming.task) || kept.revealIndex != incoming.revealIndex;
            if (!changed)
                continue;
            if (animate && !kept.heading && !(kept.task == incoming.task)) {
                incoming.previous = kept.task;
                incoming.changedAt = now;
                m_animatedUntil = std::max(m_animatedUntil.isValid() ? m_animatedUntil : now, now.addMSecs(changeMs));
            }
            incoming.revealStart = kept.revealStart;
            kept = std::move(incoming);
            const QModelIndex at = index(i);
            emit dataChanged(at, at);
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
        while (last + 1 < int(next.size()) && !present.contains(next[size_t(last + 1)].key)
            && !(last + 1 < int(m_rows.size()) && m_rows[size_t(last + 1)].key == next[size_t(last + 1)].key))
            ++last;
        beginInsertRows({}, i, last);
        for (int k = i; k <= last; ++k) {
            stampNew(next[size_t(k)]);
            present.insert(next[size_t(k)].key);
        }
        m_rows.insert(m_rows.begin() + i, std::make_move_iterator(next.begin() + i),
            std::make_move_iterator(next.begin() + last + 1));
        endInsertRows();
        i = last;
    }
}

int TaskListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TaskListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row &r = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return r.heading ? r.name : r.task.title;
    case KeyRole:
        return r.key;
    case HeadingRole:
        return r.heading;
    case TaskIdRole:
        return r.heading ? QString() : r.task.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> TaskListModel::roleNames() const
{
    auto names = QAbstractListModel::roleNames();
    names[KeyRole] = "key";
    names[HeadingRole] = "heading";
    names[TaskIdRole] = "taskId";
    return names;
}

int TaskListModel::rowOf(const QString &key) const
{
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (m_rows[size_t(i)].key == key)
            return i;
    return -1;
}

} // namespace kivo
