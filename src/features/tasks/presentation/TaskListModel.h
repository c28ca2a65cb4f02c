#pragma once

#include "core/widgets/KeyedListModel.h"
#include "core/widgets/ShapedText.h"
#include "features/tasks/domain/Task.h"

#include <QDateTime>

#include <memory>
#include <vector>

namespace kivo {

// The rows of a task list, keyed: a task row by the task's id (name + "/" + id in the grouped
// list), a heading by its name. A new list updates the rows in place by key (KeyedListModel); a
// kept task that changed gets the tile's change of colours.
class TaskListModel : public KeyedListModel
{
    Q_OBJECT
public:
    // The roles KeyedListModel::dataOf answers.
    enum Role { KeyRole = Qt::UserRole + 1, HeadingRole, TaskIdRole };

    struct Row
    {
        QString key;
        bool heading = false;
        QString name; // the heading's text
        Task task;
        int revealIndex = 0;
        // When the entrance started; invalid for a row that shows in place.
        QDateTime revealStart;
        // The task as it was before its last change, and when that change arrived (for the
        // tile's 220 ms change of colours).
        std::optional<Task> previous;
        QDateTime changedAt;
        mutable int cachedWidth = -1;
        mutable int cachedHeight = 0;
        // Whether cachedHeight was measured, not estimated from the texts' lengths.
        mutable bool cachedExact = false;
        // The tile's layout as the delegate measured it (for a width and a minute of the clock).
        mutable std::shared_ptr<const void> layout;
        mutable int layoutWidth = -1;
        mutable qint64 layoutMinute = -1;
        // The title wrapped and laid out, kept across widths.
        mutable WrappedText title;
    };

    explicit TaskListModel(QObject *parent = nullptr);

    // The rows of a plain list: one per task, each revealed with its position as index.
    static std::vector<Row> plainRows(const std::vector<Task> &tasks);
    // The rows of the grouped list: per assignee name (by UTF-16 code unit), a heading and the
    // group's tasks, each revealed with index 0. Tasks without assignees are in no group.
    static std::vector<Row> groupedRows(const std::vector<Task> &tasks);

    // Replaces the rows by key; now stamps the entrances of new keys and the changes of kept ones.
    // animate false shows everything in place (reduced motion).
    void setRows(std::vector<Row> rows, const QDateTime &now, bool animate);

    const Row &row(int i) const { return m_rows[size_t(i)]; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    // The row of a key, or -1.
    int rowOf(const QString &key) const { return rowOfKey(m_rows, key); }

private:
    std::vector<Row> m_rows;
};

} // namespace kivo
