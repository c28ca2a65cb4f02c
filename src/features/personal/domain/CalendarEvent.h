#pragma once

#include "core/json/JsonReader.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace kivo {

// One entry of the personal calendar: an ordinary event or a study session. The start is local time.
struct CalendarEvent
{
    QString id;
    QString title;
    QString kind; // "study" for a study session; anything else is an ordinary event
    QDateTime startsAt;

    bool isStudy() const { return kind == QLatin1String("study"); }

    static CalendarEvent fromJson(const JsonReader &r);
    static std::vector<CalendarEvent> listFromJson(const Json &j);
    bool operator==(const CalendarEvent &) const = default;
};

} // namespace kivo
