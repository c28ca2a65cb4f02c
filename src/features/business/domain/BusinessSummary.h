#pragma once

#include "core/json/JsonReader.h"
#include "features/business/domain/Product.h"
#include "features/business/domain/TopProduct.h"

#include <vector>

namespace kivo {

// The month's summary as the service computes it; the profit may be negative.
struct BusinessSummary
{
    double salesTotal = 0;
    qint64 salesCount = 0;
    double expensesTotal = 0;
    double estimatedProfit = 0;
    std::vector<TopProduct> topProducts; // in the service's order
    std::vector<Product> lowStock; // in the service's order
    bool hasData = false; // false: nothing recorded this month

    // Strict: the answer must be an object; any fault, also inside a list, throws ReadError.
    static BusinessSummary fromJson(const JsonReader &r);
    static BusinessSummary fromJson(const Json &j) { return fromJson(JsonReader(j)); }

    bool operator==(const BusinessSummary &) const = default;
};

} // namespace kivo
