#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace kivo {

// What the welcome card reports: the pending tasks and the next meeting. Each half is absent when
// its own request failed; the other half stands.
struct WelcomeSummary
{
    std::optional<qint64> pendingTasks; // absent: the task summary could not be loaded
    bool meetingsLoaded = false;
    std::optional<QString> nextMeetingTitle; // absent when there is none or the meetings failed
    std::optional<QDateTime> nextMeetingAt; // local time, absent together with the title

    bool operator==(const WelcomeSummary &) const = default;
};

// The card's lines; no summary (loading, or none given) reads "Cargando…".
QString pendingTasksLabel(const std::optional<WelcomeSummary> &summary);
QString nextMeetingLabel(const std::optional<WelcomeSummary> &summary, const QDateTime &now);
// "hoy 16:30", "mañana 09:05", "3/5 14:00": days are counted on local dates, so a day of 23 or 25
// hours still counts as one.
QString meetingTimeLabel(const QDateTime &at, const QDateTime &now);

} // namespace kivo
