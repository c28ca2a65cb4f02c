#pragma once

#include "core/json/JsonReader.h"

#include <QString>

namespace kivo {

// One best seller of the month.
struct TopProduct
{
    double amount = 0;
    QString name;
    qint64 quantity = 0;

    static TopProduct fromJson(const JsonReader &r);

    bool operator==(const TopProduct &) const = default;
};

} // namespace kivo
