#pragma once

#include "core/json/JsonReader.h"

#include <QString>

#include <optional>

namespace kivo {

// What the user typed in an amount field, read with the Spanish or the English habit (1.234,56 and
// 1,234.56) and at most two decimals; nothing when it is not such an amount, below zero or too large
// to be finite.
std::optional<double> parseMoney(const QString &typed);

// The display form: "-1.234,50". Rounded to the hundredth with an exact half going up; the sign
// follows the amount before rounding, so -0.001 shows "-0,00". Never fails: a non-finite amount,
// which no reader lets through, shows "—".
QString formatMoney(double amount);

// The wire form: two decimals, "." and no grouping ("1500.00"), rounded like formatMoney. Empty for a
// non-finite amount, which is never sent.
QString amountText(double amount);

// What an amount field starts with: two decimals, "," and no grouping ("1234,50").
QString amountFieldText(double amount);

// The JSON reader of an amount: a number of either kind, or decimal text with "." ("12.50"), finite
// only; "12,50" fails.
double money(const JsonReader &value);

} // namespace kivo
