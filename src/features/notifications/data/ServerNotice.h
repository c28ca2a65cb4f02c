#pragma once

#include "core/json/JsonFwd.h"

#include <QString>

#include <vector>

namespace kivo {

// One pending notification of the service; the id is the key of marking it read or snoozing it.
struct ServerNotice
{
    QString id;
    QString kind; // "meeting", or another kind
    QString title;
    QString body;

    static ServerNotice fromJson(const JsonReader &r);
    static std::vector<ServerNotice> listFromJson(const Json &j);
    bool operator==(const ServerNotice &) const = default;
};

} // namespace kivo
