#pragma once

#include "core/json/JsonFwd.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace kivo {

// One person's numbers in the team report.
struct MemberReport
{
    QString name;
    qint64 pending = 0;
    qint64 overdue = 0;
    qint64 completedThisMonth = 0;

    static MemberReport fromJson(const JsonReader &r);
    bool operator==(const MemberReport &) const = default;
};

// One late task of the report, due in local time.
struct OverdueTask
{
    QString title;
    QDateTime due;
    std::vector<QString> assignees;

    static OverdueTask fromJson(const JsonReader &r);
    bool operator==(const OverdueTask &) const = default;
};

// How the team's tasks stand, as the service computed it.
struct TeamReport
{
    std::vector<MemberReport> members;
    qint64 totalPending = 0;
    qint64 totalOverdue = 0;
    qint64 totalCompletedThisMonth = 0;
    std::vector<OverdueTask> overdue;

    static TeamReport fromJson(const Json &j);
    bool operator==(const TeamReport &) const = default;
};

} // namespace kivo
