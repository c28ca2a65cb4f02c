#pragma once

#include "core/widgets/KeyedListModel.h"
#include "core/widgets/ShapedText.h"
#include "features/meetings/domain/Meeting.h"

#include <QDateTime>
#include <QStringList>

#include <memory>

#include <vector>

namespace kivo {

// The rows of a meeting list, keyed: a meeting row by the meeting's id, a day heading by "/" and
// the id of the meeting it heads. A new list updates the rows in place by key (KeyedListModel).
class MeetingListModel : public KeyedListModel
{
    Q_OBJECT
public:
    // The roles KeyedListModel::dataOf answers.
    enum Role { KeyRole = Qt::UserRole + 1, HeadingRole, MeetingIdRole };

    struct Row
    {
        QString key;
        bool heading = false;
        QString name; // the heading's text
        Meeting meeting;
        int revealIndex = 0;
        // When the entrance started; invalid for a row that shows in place.
        QDateTime revealStart;
        mutable int cachedWidth = -1;
        mutable int cachedHeight = 0;
        mutable qint64 cachedMinute = -1;
        // The card's texts wrapped and laid out once, kept across widths (the subtitle follows the
        // clock's minute); made only for a row whose texts are read, most rows of a long list never
        // are.
        struct Texts
        {
            WrappedText title;
            WrappedText subtitle;
            qint64 subtitleMinute = -1;
        };
        mutable std::unique_ptr<Texts> texts;
        // Widths the title and the subtitle are surely not wider than on one line (-1 not known
        // yet, 0 none): a row is then measured without its texts.
        mutable qreal titleBound = -1;
        mutable qreal subtitleBound = -1;
    };

    explicit MeetingListModel(QObject *parent = nullptr);

    // One row per meeting, each revealed with its position as index.
    static std::vector<Row> plainRows(const std::vector<Meeting> &meetings);
    // The agenda: in the service's order, a heading ("Hoy", "Mañana", "07/03") whenever the day
    // differs from the previous meeting's, so a day that comes back gets a second heading.
    static std::vector<Row> agendaRows(const std::vector<Meeting> &meetings, const QDateTime &now);
    static QString dayHeading(const QDateTime &moment, const QDateTime &now);

    // Replaces the rows by key; animate stamps the entrances of new keys with now.
    void setRows(std::vector<Row> rows, const QDateTime &now, bool animate);

    const Row &row(int i) const { return m_rows[size_t(i)]; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    int rowOf(const QString &key) const { return rowOfKey(m_rows, key); }

private:
    std::vector<Row> m_rows;
};

} // namespace kivo
