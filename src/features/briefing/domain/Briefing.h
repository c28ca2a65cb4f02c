#pragma once

#include "core/json/JsonReader.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace kivo {

// A task the briefing puts first; its priority must come but is not kept.
struct BriefingTask
{
    QString title;
    std::optional<QDateTime> dueAt; // local time
    bool overdue = false;

    static BriefingTask fromJson(const JsonReader &r);
    bool operator==(const BriefingTask &) const = default;
};

struct BriefingMeeting
{
    QString title;
    QDateTime startsAt; // local time

    static BriefingMeeting fromJson(const JsonReader &r);
    bool operator==(const BriefingMeeting &) const = default;
};

// The digest of the user's day that the service composes.
struct Briefing
{
    QString greeting;
    QString name;
    qint64 pendingTasks = 0;
    qint64 overdueTasks = 0;
    std::vector<BriefingTask> priorityTasks;
    std::vector<BriefingMeeting> meetingsToday;
    qint64 unreadMessages = 0;

    // "Tienes 3 tareas pendientes, 1 reunión hoy y 0 mensajes sin leer. 2 tareas están vencidas."
    QString summary() const;
    // "Tienes 1 tarea pendiente." and the overdue sentence: the personal space has no meetings.
    QString personalSummary() const;

    static Briefing fromJson(const JsonReader &r);
    static Briefing fromJson(const Json &j) { return fromJson(JsonReader(j)); }
    bool operator==(const Briefing &) const = default;
};

} // namespace kivo
