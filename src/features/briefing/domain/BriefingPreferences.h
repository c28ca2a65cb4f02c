#pragma once

#include "core/json/JsonReader.h"

#include <QString>

#include <optional>

namespace kivo {

// How the user wants to be greeted, and the hours (0 to 23) from which each greeting starts. The
// client puts no bound on the hours; the preferences dialog checks their order.
struct BriefingPreferences
{
    std::optional<QString> preferredName;
    qint64 morningStart = 5;
    qint64 afternoonStart = 12;
    qint64 nightStart = 19;

    static BriefingPreferences fromJson(const JsonReader &r);
    static BriefingPreferences fromJson(const Json &j) { return fromJson(JsonReader(j)); }
    // The four keys in order; no preferred name is written as null, never left out.
    Json toJson() const;
    bool operator==(const BriefingPreferences &) const = default;
};

} // namespace kivo
