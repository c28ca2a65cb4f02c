#pragma once

#include "core/json/JsonReader.h"

#include <QDate>
#include <QString>

#include <vector>

namespace kivo {

// One recorded expense of the month; the description may be empty.
struct Expense
{
    QString id;
    QString category;
    QString description;
    double amount = 0;
    QDate spentOn;

    // Strict: a missing key, null or a value of the wrong kind throws ReadError.
    static Expense fromJson(const JsonReader &r);
    static std::vector<Expense> listFromJson(const Json &j);

    bool operator==(const Expense &) const = default;
};

} // namespace kivo
