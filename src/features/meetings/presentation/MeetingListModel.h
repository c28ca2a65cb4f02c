#pragma once

#include "features/meetings/domain/Meeting.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QSet>
#include <QStaticText>
#include <QStringList>

#include <vector>

namespace kivo {

// The rows of a meeting list, keyed: a meeting row by the meeting's id, a day heading by "/" and
// the id of the meeting it heads. A new list updates the rows in place by key: kept rows keep
// their place in the view, vanished rows go, and only keys never shown before get an entrance.
class MeetingListModel : public QAbstractListModel
{
    Q_OBJECT
public:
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
        // The card's wrapped lines as last measured (for cachedWidth and cachedMinute).
        mutable QStringList titleLines;
        mutable QStringList subtitleLines;
        // The same lines laid out once for painting.
        mutable std::vector<QStaticText> titleStatic;
        mutable std::vector<QStaticText> subtitleStatic;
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
    int rowOf(const QString &key) const;
    // The last moment at which an entrance is still moving.
    QDateTime animatedUntil() const { return m_animatedUntil; }

private:
    std::vector<Row> m_rows;
    QSet<QString> m_seen;
    QDateTime m_animatedUntil;
};

} // namespace kivo
