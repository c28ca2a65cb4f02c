/*
 * Turns meetings into keyed list rows, either one card each or an agenda with day headings between
 * the cards, and answers the view from the rows held. The builders are static and touch no model
 * state; their result goes to setRows, which merges it into m_rows by key.
 */
#include "features/meetings/presentation/MeetingListModel.h"

#include "core/widgets/Reveal.h"
#include "features/tasks/domain/TaskLabels.h"

#include <algorithm>

namespace kivo {

MeetingListModel::MeetingListModel(QObject *parent) : KeyedListModel(parent) { }

std::vector<MeetingListModel::Row> MeetingListModel::plainRows(const std::vector<Meeting> &meetings)
{
    return uniqueRows<Row>(meetings, [](const Meeting &m, int index) {
        Row r;
        r.key = m.id;
        r.meeting = m;
        r.revealIndex = index;
        return r;
    });
}

QString MeetingListModel::dayHeading(const QDateTime &moment, const QDateTime &now)
{
    const QString label = dueLabel(moment, now);
    // Keeps what stands before the first comma: "Hoy, 10:30" gives "Hoy". A label without a comma
    // is the heading as it is.
    const qsizetype comma = label.indexOf(QLatin1Char(','));
    return comma < 0 ? label : label.left(comma);
}

std::vector<MeetingListModel::Row> MeetingListModel::agendaRows(const std::vector<Meeting> &meetings, const QDateTime &now)
{
    // As many rows as meetings and days: the list is as long as the rows, not half as long again.
    std::vector<QDate> dayOf;
    dayOf.reserve(meetings.size());
    size_t days = 0;
    for (const Meeting &m : meetings) {
        dayOf.push_back(m.startsAt.toLocalTime().date());
        // Only neighbours are compared, so Monday, Monday, Tuesday, Monday counts three. The size
        // test comes first because the first entry has no predecessor to read.
        days += dayOf.size() == 1 || dayOf.back() != dayOf[dayOf.size() - 2];
    }
    std::vector<Row> rows;
    rows.reserve(meetings.size() + days);
    QSet<QString> ids;
    ids.reserve(qsizetype(meetings.size()));
    QString previous;
    QDate previousDay;
    bool first = true;
    for (size_t i = 0; i < meetings.size(); ++i) {
        const Meeting &m = meetings[i];
        // The first meeting with an id wins, since a repeat would put two rows under one key. It
        // is skipped before previous and previousDay move.
        if (ids.contains(m.id))
            continue;
        ids.insert(m.id);
        // A day's meetings come together: its heading is worked out once.
        const QDate day = dayOf[i];
        const QString heading = !first && day == previousDay ? previous : dayHeading(m.startsAt, now);
        previousDay = day;
        // The texts decide, not the dates: neighbouring days with equal text share one heading.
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
    replaceRows(m_rows, std::move(next), now, animate, Reveal::durationMs, [](const Row &kept, const Row &incoming) {
        // True when a row kept by its key shows something else. The caches and revealStart are not
        // compared: the builders leave them unset, so they would count as changes.
        return !(kept.heading == incoming.heading && kept.name == incoming.name && kept.meeting == incoming.meeting
            && kept.revealIndex == incoming.revealIndex);
    });
}

int MeetingListModel::rowCount(const QModelIndex &parent) const
{
    return countOf(m_rows, parent);
}

QVariant MeetingListModel::data(const QModelIndex &index, int role) const
{
    return dataOf(m_rows, index, role, [](const Row &r) { return r.meeting.title; }, [](const Row &r) { return r.meeting.id; });
}

} // namespace kivo
