#pragma once

#include "core/json/JsonReader.h"

#include <QString>

#include <vector>

namespace kivo {

// One client company as the platform's administration lists it.
struct PlatformCompany
{
    QString id;
    QString name;
    QString code;
    qint64 members = 0;
    bool hasLogo = false; // the logo is asked for in any case

    static PlatformCompany fromJson(const JsonReader &r);
    static std::vector<PlatformCompany> listFromJson(const Json &j);
    bool operator==(const PlatformCompany &) const = default;
};

} // namespace kivo
