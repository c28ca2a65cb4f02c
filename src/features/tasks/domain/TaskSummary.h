#pragma once

#include "core/json/JsonFwd.h"

#include <QtGlobal>

namespace kivo {

// The task counters, one per list view.
struct TaskSummary
{
    qint64 all = 0;
    qint64 pending = 0;
    qint64 completed = 0;
    qint64 priority = 0;
    qint64 mine = 0;

    // The answer must also hold a boolean "can_create", which is not kept.
    static TaskSummary fromJson(const Json &j);
    bool operator==(const TaskSummary &) const = default;
};

} // namespace kivo
