#pragma once

#include "core/json/JsonReader.h"

#include <QString>

#include <vector>

namespace kivo {

// One habit. Whether it was done today is the service's word; the client never works it out.
struct Habit
{
    QString id;
    QString name;
    QString frequency; // "daily" or "weekly" as the client sends it; any text as it comes
    bool active = true; // false while paused
    bool doneToday = false;

    // "Semanal" for "weekly", "Diario" for anything else.
    QString frequencyLabel() const;

    static Habit fromJson(const JsonReader &r);
    static std::vector<Habit> listFromJson(const Json &j);
    bool operator==(const Habit &) const = default;
};

} // namespace kivo
