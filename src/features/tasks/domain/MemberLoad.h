#pragma once

#include "core/json/JsonReader.h"

#include <QString>

#include <vector>

namespace kivo {

// A member's workload level, read by its name.
enum class LoadLevel { free, busy, saturated };

extern const EnumTable<LoadLevel> loadLevelNames;

// The workload of one member, shown while a task is being assigned.
struct MemberLoad
{
    QString userId;
    QString displayName;
    qint64 open = 0;
    qint64 overdue = 0;
    qint64 dueSoon = 0;
    LoadLevel level = LoadLevel::free;

    static MemberLoad fromJson(const JsonReader &r);
    static std::vector<MemberLoad> listFromJson(const Json &j);
    // "3 pendientes, 1 vencida, 2 vencen esta semana".
    QString detail() const;
    bool operator==(const MemberLoad &) const = default;
};

} // namespace kivo
