/*
 * Converts amounts between typed text, wire text, display text and double. parseMoney() first
 * settles which separators group and which one marks the decimals, then gives readDecimal() a text
 * with at most a point. The three formatters share roundToCents() and wholeDigits(), so an amount
 * has the same digits on screen, in a field and on the wire. Digits are handled as ASCII
 * throughout, independent of the locale.
 */
#include "features/business/domain/Money.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace kivo {

namespace {

// QChar::isDigit() would also accept digits of other scripts, which readDecimal() could not narrow
// to a char.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isSeparator(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char(',');
}

// ^[1-9]\d{0,2}([.,]\d{3})+$ with ASCII digits: a number grouped in thousands.
bool isGrouped(QStringView s)
{
    qsizetype i = 0;
    // A leading zero rules out grouping, so "0.500" is not taken for five hundred; parseMoney()
    // then refuses its three decimals.
    if (s.isEmpty() || !isDigit(s[0]) || s[0] == QLatin1Char('0'))
        return false;
    while (i < s.size() && i < 3 && isDigit(s[i]))
        ++i;
    int groups = 0;
    while (i < s.size()) {
        // The bound ensures that three more characters exist before s[i + 1] to s[i + 3] are read.
        if (!isSeparator(s[i]) || i + 3 >= s.size())
            return false;
        for (qsizetype k = 1; k <= 3; ++k)
            if (!isDigit(s[i + k]))
                return false;
        i += 4;
        ++groups;
    }
    return groups > 0;
}

// An optional sign, then digits with at most one decimal point, digits on at least one side.
std::optional<double> readDecimal(QStringView s)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) {
        negative = s[i] == QLatin1Char('-');
        ++i;
    }
    std::string whole, fraction;
    bool point = false;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (isDigit(c))
            (point ? fraction : whole).push_back(char(c.unicode()));
        else if (c == QLatin1Char('.') && !point)
            point = true;
        else
            return std::nullopt;
    }
    if (whole.empty() && fraction.empty())
        return std::nullopt;
    // Both sides are filled in, so ".5" is read as "0.5" and "5." as "5.0".
    const std::string text
        = (whole.empty() ? std::string("0") : whole) + '.' + (fraction.empty() ? "0" : fraction);
    double value = 0;
    const auto [end, error]
        = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // A run of digits too long for a double is no amount, not infinity.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    // Tested before the sign, so "-0" gives plain zero while "-5" is refused below.
    if (value == 0)
        return 0.0;
    if (negative)
        return std::nullopt;
    return value;
}

struct Cents
{
    // A double because finite amounts can exceed the range of a 64-bit integer.
    double whole; // a whole number
    int cents; // 0..99
};

// The magnitude (finite, not negative) to the nearest hundredth, an exact half going up. The test is
// made on the exact binary value, so 0.125 gives 0,13 while 2.675, stored just below the half,
// gives 2,67.
Cents roundToCents(double magnitude)
{
    const double whole = std::floor(magnitude);
    const double fraction = magnitude - whole; // exact
    const double scaled = fraction * 100.0;
    // Without the error term 0.015, stored slightly below its decimal value, would count as a
    // half: scaled rounds to 1.5, but error is negative, so the result stays at 1 cent.
    const double error = std::fma(fraction, 100.0, -scaled); // fraction * 100 is exactly scaled + error
    const double cents = std::floor(scaled);
    const double rest = scaled - cents; // exact
    // rest - 0.5 is exact from 0.25 up; below that the rest is far from the half.
    const bool up = rest >= 0.25 && (rest - 0.5) + error >= 0.0;
    Cents out { whole, int(cents) + (up ? 1 : 0) };
    // The carry: 0.999 gives 99 cents plus one, which becomes a whole of 1 and 0 cents.
    if (out.cents >= 100) {
        out.whole += 1.0;
        out.cents -= 100;
    }
    return out;
}

std::string wholeDigits(double whole)
{
    // The largest double has 309 digits before the point, so the buffer holds it. Below 1e19 the
    // value fits an unsigned 64-bit integer.
    char buffer[400];
    std::to_chars_result r;
    if (whole < 1e19)
        r = std::to_chars(buffer, buffer + sizeof buffer, std::uint64_t(whole));
    else
        r = std::to_chars(buffer, buffer + sizeof buffer, whole, std::chars_format::fixed, 0);
    return std::string(buffer, r.ptr);
}

QString twoDigits(int cents)
{
    const char out[2] = { char('0' + cents / 10), char('0' + cents % 10) };
    return QString::fromLatin1(out, 2);
}

QString plain(double amount, QChar mark)
{
    if (!std::isfinite(amount))
        return QString();
    const Cents c = roundToCents(std::fabs(amount));
    QString out;
    if (amount < 0)
        out += QLatin1Char('-');
    out += QString::fromLatin1(wholeDigits(c.whole));
    out += mark;
    out += twoDigits(c.cents);
    return out;
}

} // namespace

std::optional<double> parseMoney(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    const qsizetype comma = text.lastIndexOf(QLatin1Char(','));
    // With one kind of separator, thousands win over decimals: "1.500" is fifteen hundred.
    if (!(dot >= 0 && comma >= 0) && isGrouped(text)) {
        QString digits = text;
        digits.remove(QLatin1Char('.')).remove(QLatin1Char(','));
        return readDecimal(digits);
    }
    if (dot < 0 && comma < 0)
        return readDecimal(text);
    // The last separator marks the decimals: "1,234.56" splits into "1,234" and "56" and gives
    // 1234.56.
    const qsizetype mark = std::max(dot, comma);
    const QStringView head = QStringView(text).left(mark);
    const QStringView tail = QStringView(text).mid(mark + 1);
    if ((head.contains(QLatin1Char('.')) || head.contains(QLatin1Char(','))) && !isGrouped(head))
        return std::nullopt;
    // "1234,567" ends here, as it is neither grouped nor an amount with at most two decimals.
    if (tail.size() > 2)
        return std::nullopt;
    QString number = head.toString();
    number.remove(QLatin1Char('.')).remove(QLatin1Char(','));
    number += QLatin1Char('.');
    number += tail;
    return readDecimal(number);
}

QString formatMoney(double amount)
{
    if (!std::isfinite(amount))
        return QStringLiteral("—");
    const Cents c = roundToCents(std::fabs(amount));
    const std::string digits = wholeDigits(c.whole);
    QString out;
    out.reserve(qsizetype(digits.size() + digits.size() / 3 + 4));
    if (amount < 0)
        out += QLatin1Char('-');
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A point goes where a multiple of three digits is left: for 1234, before index 1.
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char('.');
        out += QLatin1Char(digits[i]);
    }
    out += QLatin1Char(',');
    out += twoDigits(c.cents);
    return out;
}

QString amountText(double amount)
{
    return plain(amount, QLatin1Char('.'));
}

QString amountFieldText(double amount)
{
    return plain(amount, QLatin1Char(','));
}

double money(const JsonReader &value)
{
    return value.asRealOrText();
}

} // namespace kivo
