// dueLabel and the task labels; the program runs with TZ=Europe/Madrid (summer time starts on
// 2026-03-29 at 02:00 and ends on 2026-10-25 at 03:00).
#include "features/meetings/domain/Meeting.h"
#include "features/tasks/domain/MemberLoad.h"
#include "features/tasks/domain/Task.h"
#include "features/tasks/domain/TaskDetail.h"
#include "features/tasks/domain/TaskLabels.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace kivo;

namespace {

// Builds a moment without naming a zone, so Qt reads it in the process's local zone. The rows
// around the two clock changes depend on that zone being Madrid. Seconds default to zero and are
// given only where the edge of a day matters.
QDateTime local(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

struct DueCase
{
    const char *name;
    // The table puts now before the moment, the reverse of dueLabel's arguments, so a row reads as
    // "seen at this time, due at that time".
    QDateTime now;
    QDateTime moment;
    const char *label;
};

// The label follows the difference between local dates, not elapsed hours. From 28 March 23:50 to
// 30 March 00:30 only 23 h 40 min pass, because the 29th lacks an hour, yet two dates lie between
// them and the date is shown. On 25 October, 00:10 to 23:50 takes 24 h 40 min and is still "Hoy".
TEST(DueLabel, CountsCalendarDaysAroundMidnightAndDaylightSaving)
{
    // Besides the day count, the rows fix the format. Seconds are dropped rather than rounded, so
    // 23:59:59 shows as 23:59. The year is not shown but does count: the same day and month in
    // 2027 is not "Hoy". Past days get the plain date, with no word for yesterday.
    const DueCase cases[] = {
        { "today in the morning", local(2026, 3, 2, 12, 0), local(2026, 3, 2, 9, 5), "Hoy, 09:05" },
        { "tomorrow evening", local(2026, 3, 2, 12, 0), local(2026, 3, 3, 18, 30), "Mañana, 18:30" },
        { "yesterday", local(2026, 3, 2, 12, 0), local(2026, 3, 1, 7, 0), "01/03, 07:00" },
        { "same day next year", local(2026, 3, 2, 12, 0), local(2027, 3, 2, 12, 0), "02/03, 12:00" },
        { "in two days", local(2026, 3, 2, 12, 0), local(2026, 3, 4, 8, 0), "04/03, 08:00" },
        { "last second of today", local(2026, 3, 2, 0, 0), local(2026, 3, 2, 23, 59, 59), "Hoy, 23:59" },
        { "one second to midnight, due at midnight", local(2026, 3, 2, 23, 59, 59), local(2026, 3, 3, 0, 0),
            "Mañana, 00:00" },
        { "just after midnight, due a minute before", local(2026, 3, 3, 0, 0, 30), local(2026, 3, 2, 23, 59),
            "02/03, 23:59" },
        { "late tonight, due the day after tomorrow at dawn", local(2026, 3, 2, 23, 50),
            local(2026, 3, 4, 0, 10), "04/03, 00:10" },
        // 2026-03-29 has 23 hours.
        { "short day, next day just after midnight", local(2026, 3, 29, 0, 30), local(2026, 3, 30, 0, 10),
            "Mañana, 00:10" },
        { "day before the short day, two days later", local(2026, 3, 28, 23, 50), local(2026, 3, 30, 0, 30),
            "30/03, 00:30" },
        { "short day, after the jump", local(2026, 3, 29, 1, 30), local(2026, 3, 29, 3, 15), "Hoy, 03:15" },
        // 2026-10-25 has 25 hours.
        { "long day, same day late", local(2026, 10, 25, 0, 10), local(2026, 10, 25, 23, 50), "Hoy, 23:50" },
        { "long day, next day", local(2026, 10, 25, 0, 10), local(2026, 10, 26, 0, 5), "Mañana, 00:05" },
    };
    for (const DueCase &c : cases)
        EXPECT_EQ(dueLabel(c.moment, c.now), QString::fromUtf8(c.label)) << c.name;
}

// The conversion to local time has to come before the dates are compared, or a moment late in the
// UTC evening would be put on the wrong day.
TEST(DueLabel, ShowsAMomentGivenInUtcInLocalTime)
{
    const QDateTime utc(QDate(2026, 3, 2), QTime(8, 5), QTimeZone::utc()); // 09:05 in Madrid
    EXPECT_EQ(dueLabel(utc, local(2026, 3, 2, 12, 0)), QStringLiteral("Hoy, 09:05"));
    // Madrid is two hours ahead of UTC in July, so 22:30 on the 1st becomes 00:30 on the 2nd.
    // Comparing the UTC date with now would give "Hoy".
    const QDateTime lateUtc(QDate(2026, 7, 1), QTime(22, 30), QTimeZone::utc()); // 00:30 next day
    EXPECT_EQ(dueLabel(lateUtc, local(2026, 7, 1, 20, 0)), QStringLiteral("Mañana, 00:30"));
}

// The names keep the order of the list they come in. Marta has the higher id and the later name
// but is stored first, so sorting by either would fail here.
TEST(TaskLabels, AssigneesJoinInTheTaskOrder)
{
    Task t;
    EXPECT_EQ(assigneesLabel(t), QString());
    t.assignees = { { "u2", "Marta Ruiz" }, { "u1", "Jorge Sanz" } };
    EXPECT_EQ(assigneesLabel(t), QStringLiteral("Marta Ruiz, Jorge Sanz"));
}

// The pending count is shown even at zero, while the overdue and due-soon parts are left out when
// they are zero. Each part picks singular or plural by its own number: 1, 2, 1 gives "1 pendiente,
// 2 vencidas, 1 vence esta semana". Large numbers get no thousands separator.
TEST(TaskLabels, WorkloadDetailHasUpToThreeParts)
{
    struct Case
    {
        qint64 open, overdue, dueSoon;
        const char *detail;
    };
    const Case cases[] = {
        { 0, 0, 0, "0 pendientes" },
        { 1, 0, 0, "1 pendiente" },
        { 3, 1, 0, "3 pendientes, 1 vencida" },
        { 1, 2, 1, "1 pendiente, 2 vencidas, 1 vence esta semana" },
        { 12, 0, 4, "12 pendientes, 4 vencen esta semana" },
        { 1000, 0, 0, "1000 pendientes" },
    };
    for (const Case &c : cases) {
        MemberLoad m;
        m.open = c.open;
        m.overdue = c.overdue;
        m.dueSoon = c.dueSoon;
        EXPECT_EQ(m.detail(), QString::fromUtf8(c.detail));
    }
}

// Kinds are matched exactly, including case, and a kind without a sentence of its own falls back
// to "Editó la tarea", as "Created" does.
TEST(TaskLabels, EventSentences)
{
    const std::pair<const char *, const char *> cases[] = {
        { "created", "Creó la tarea" },
        { "status_changed", "Cambió el estado a Completada" },
        { "priority_changed", "Cambió la prioridad" },
        { "reassigned", "Asignó a Completada" },
        { "title_changed", "Editó la tarea" },
        { "Created", "Editó la tarea" },
    };
    for (const auto &[kind, sentence] : cases) {
        // Each row gets the same detail text, but it may appear only in the status and
        // reassignment sentences. The name "Ana" must appear in none of them.
        TaskEvent e { QString::fromLatin1(kind), QStringLiteral("Completada"), QStringLiteral("Ana"), {} };
        EXPECT_EQ(e.label(), QString::fromUtf8(sentence)) << kind;
    }
}

// A task is overdue only when it has a due moment strictly before now and is not completed. A
// meeting is soon within a window that reaches a little to each side of the stated hour.
TEST(TaskLabels, OverdueAndSoon)
{
    const QDateTime now = local(2026, 3, 2, 12, 0);
    Task t;
    t.status = TaskStatus::completed;
    t.dueAt = now.addDays(-1);
    EXPECT_FALSE(t.isOverdue(now)) << "completed";
    t.status = TaskStatus::inProgress;
    t.dueAt = now.addSecs(-60);
    EXPECT_TRUE(t.isOverdue(now));
    t.status = TaskStatus::pending;
    EXPECT_TRUE(t.isOverdue(now));
    t.dueAt = now;
    EXPECT_FALSE(t.isOverdue(now)) << "due this very instant";
    t.dueAt.reset();
    EXPECT_FALSE(t.isOverdue(now)) << "no due moment";

    Meeting m;
    m.startsAt = now;
    EXPECT_TRUE(m.isSoon(now)) << "starting now";
    // The bounds fit a difference in whole minutes, cut towards zero, that must lie between 0 and
    // 60. -59 s gives 0 and passes, -61 s gives -1 and fails, 3659 s gives 60 and passes, 3660 s
    // gives 61 and fails.
    const std::pair<qint64, bool> offsets[]
        = { { -59, true }, { -61, false }, { 60 * 60 + 59, true }, { 61 * 60, false }, { 5 * 60, true } };
    for (const auto &[secs, soon] : offsets) {
        m.startsAt = now.addSecs(secs);
        EXPECT_EQ(m.isSoon(now), soon) << secs;
    }
    // Five minutes ahead was soon in the table above, so only the cancellation can turn the answer
    // to false.
    m.startsAt = now.addSecs(5 * 60);
    m.cancelled = true;
    EXPECT_FALSE(m.isSoon(now)) << "cancelled";
}

// Joining needs a virtual meeting that is not cancelled and a location that starts with http or
// https in either case. The text is not trimmed, so a leading space is enough to refuse it. The
// last two rows repeat an accepted link and change one flag each.
TEST(TaskLabels, MeetingLinks)
{
    struct Case
    {
        bool isVirtual, cancelled;
        const char *location;
        bool canJoin;
    };
    const Case cases[] = {
        { true, false, "https://meet.example/abc", true },
        { true, false, "HTTPS://MEET.example/abc", true },
        { true, false, "http://meet.example/abc", true },
        { true, false, " https://meet.example/abc", false },
        { true, false, "meet.example/abc", false },
        { true, true, "https://meet.example/abc", false },
        { false, false, "https://meet.example/abc", false },
    };
    for (const Case &c : cases) {
        Meeting m;
        m.isVirtual = c.isVirtual;
        m.cancelled = c.cancelled;
        m.location = QString::fromLatin1(c.location);
        EXPECT_EQ(m.canJoin(), c.canJoin) << c.location;
    }
}

} // namespace
