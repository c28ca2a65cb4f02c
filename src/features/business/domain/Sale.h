#pragma once

#include "core/json/JsonReader.h"

#include <QDate>
#include <QString>

#include <vector>

namespace kivo {

// One recorded sale of the month.
struct Sale
{
    QString id;
    QString description;
    qint64 quantity = 0;
    double amount = 0;
    QDate soldOn;

    // Strict: a missing key, null or a value of the wrong kind throws ReadError.
    static Sale fromJson(const JsonReader &r);
    static std::vector<Sale> listFromJson(const Json &j);

    bool operator==(const Sale &) const = default;
};

} // namespace kivo
