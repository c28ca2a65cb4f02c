#pragma once

#include "core/json/JsonFwd.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace kivo {

// One reminder as the service sends it; the moment is held in local time.
struct Reminder
{
    QString id;
    QString text;
    QDateTime remindAt;
    QString repeat; // "none" when absent; any text is kept as it comes

    static Reminder fromJson(const JsonReader &r);
    static std::vector<Reminder> listFromJson(const Json &j);
    bool operator==(const Reminder &) const = default;
};

} // namespace kivo
