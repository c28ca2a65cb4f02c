#pragma once

#include "core/json/JsonReader.h"

#include <QString>

#include <vector>

namespace kivo {

// One personal goal. Its target date is checked on reading but not kept: nothing shows it.
struct Goal
{
    QString id;
    QString title;
    bool done = false;

    static Goal fromJson(const JsonReader &r);
    static std::vector<Goal> listFromJson(const Json &j);
    bool operator==(const Goal &) const = default;
};

} // namespace kivo
