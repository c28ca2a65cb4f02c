/*
 * Turns tasks into keyed rows, either one per task or a heading and its tasks per assignee name,
 * and swaps them into the model. The static builders only make rows. setRows then merges them with
 * the shown ones through a callback, which tells whether a kept row differs and stores the old
 * task as the start of the colour change.
 */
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

TaskListModel::TaskListModel(QObject *parent) : KeyedListModel(parent) { }

std::vector<TaskListModel::Row> TaskListModel::plainRows(const std::vector<Task> &tasks)
{
    return uniqueRows<Row>(tasks, [](const Task &t, int index) {
        Row r;
        r.key = t.id;
        r.task = t;
        r.revealIndex = index;
        return r;
    });
}

std::vector<TaskListModel::Row> TaskListModel::groupedRows(const std::vector<Task> &tasks)
{
    // QString's operator< compares UTF-16 code units: "Zoe" < "ana" < "Álvaro".
    std::map<QString, std::vector<const Task *>> groups;
    // The groups hold pointers into tasks, so no task is copied until its row is built.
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
        // The pointer check above misses two list entries with the same id. They would give two
        // rows one key, so the later one is dropped.
        QSet<QString> ids;
        for (const Task *t : members) {
            if (ids.contains(t->id))
                continue;
            ids.insert(t->id);
            Row r;
            // Task "7" under "Ana" gets "Ana/7" and the heading "/Ana", so a task with two
            // assignees has a distinct key in each group.
            r.key = name + QLatin1Char('/') + t->id;
            r.task = *t;
            rows.push_back(std::move(r));
        }
    }
    return rows;
}

void TaskListModel::setRows(std::vector<Row> next, const QDateTime &now, bool animate)
{
    replaceRows(m_rows, std::move(next), now, animate, Reveal::durationMs, [&](const Row &kept, Row &incoming) {
        const bool sameTask = kept.task == incoming.task;
        if (kept.heading == incoming.heading && kept.name == incoming.name && sameTask
            && kept.revealIndex == incoming.revealIndex)
            return false;
        // Without animation previous stays empty, and the tile is painted in its new colours at
        // once.
        if (animate && !kept.heading && !sameTask) {
            incoming.previous = kept.task;
            incoming.changedAt = now;
            extendAnimation(now.addMSecs(changeMs));
        }
        return true;
    });
}

int TaskListModel::rowCount(const QModelIndex &parent) const
{
    return countOf(m_rows, parent);
}

QVariant TaskListModel::data(const QModelIndex &index, int role) const
{
    return dataOf(m_rows, index, role, [](const Row &r) { return r.task.title; }, [](const Row &r) { return r.task.id; });
}

QHash<int, QByteArray> TaskListModel::roleNames() const
{
    auto names = QAbstractListModel::roleNames();
    names[KeyRole] = "key";
    names[HeadingRole] = "heading";
    names[TaskIdRole] = "taskId";
    return names;
}

} // namespace kivo
