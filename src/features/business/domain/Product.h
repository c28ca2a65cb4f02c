#pragma once

#include "core/json/JsonReader.h"

#include <QString>

#include <vector>

namespace kivo {

// A product of the catalogue with its stock. Whether the stock is low is the service's verdict.
struct Product
{
    QString id;
    QString name;
    double unitPrice = 0;
    qint64 stock = 0;
    qint64 lowStockThreshold = 0; // 0: no warning
    bool lowStock = false;

    // Strict: a missing key, null or a value of the wrong kind throws ReadError.
    static Product fromJson(const JsonReader &r);
    static std::vector<Product> listFromJson(const Json &j);

    bool operator==(const Product &) const = default;
};

} // namespace kivo
