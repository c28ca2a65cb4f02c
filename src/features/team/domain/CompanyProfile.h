#pragma once

#include "core/json/JsonFwd.h"

#include <QString>

namespace kivo {

// The company's name and its number of active people.
struct CompanyProfile
{
    QString name;
    qint64 members = 0;

    static CompanyProfile fromJson(const Json &j);
    bool operator==(const CompanyProfile &) const = default;
};

} // namespace kivo
