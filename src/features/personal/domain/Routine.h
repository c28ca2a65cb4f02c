#pragma once

#include "core/json/JsonReader.h"

#include <QString>

#include <vector>

namespace kivo {

// One routine: weekdays (1 Monday to 7 Sunday) in the service's order and a time of day "HH:MM".
struct Routine
{
    QString id;
    QString name;
    std::vector<int> days;
    QString atTime;

    // "L X V · 07:30": the day letters in the order of days, "?" for a day outside 1 to 7.
    QString schedule() const;

    static Routine fromJson(const JsonReader &r);
    static std::vector<Routine> listFromJson(const Json &j);
    bool operator==(const Routine &) const = default;
};

// The letter of a weekday 1 to 7 ("L" … "D"), "?" for any other number.
QString weekdayLetter(int day);

} // namespace kivo
