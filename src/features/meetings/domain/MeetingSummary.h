#pragma once

#include "core/json/JsonFwd.h"

#include <QtGlobal>

namespace kivo {

// The meeting counters.
struct MeetingSummary
{
    qint64 upcoming = 0;
    qint64 today = 0;

    // The answer must also hold a boolean "can_create", which is not kept.
    static MeetingSummary fromJson(const Json &j);
    bool operator==(const MeetingSummary &) const = default;
};

} // namespace kivo
