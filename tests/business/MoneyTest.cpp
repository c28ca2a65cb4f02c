// The two money rules and the wire text of an amount: the typed-amount tables, the display tables
// with their exact halves and the values stored just below a half, and the round trip.
#include "features/business/domain/Money.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

using namespace kivo;

namespace {

// Checks the parsing and writing of amounts against fixed tables first and then against random
// values. A table is a vector of small structs walked in a loop, with a trace that names the
// failing row. For random values the expected text comes from referenceCents, which works on
// decimal digits and so shares no rounding with amountText. The last test joins both directions:
// what formatMoney writes, parseMoney must read, and formatting that again must give the same
// text.
struct Typed
{
    QString text;
    std::optional<double> amount;
};

TEST(ParseMoney, ReadsBothHabitsAndRefusesWhatIsNoAmount)
{
    const std::optional<double> nothing;
    const std::vector<Typed> table {
        { "", nothing },
        { "   ", nothing },
        { "12", 12 },
        { " 7 ", 7 },
        { "12,50", 12.5 },
        { "12.5", 12.5 },
        { "1,5", 1.5 },
        { "1.500", 1500 },
        { "1,500", 1500 },
        { "1.500.000", 1500000 },
        { "1.234,56", 1234.56 },
        { "12,345.67", 12345.67 },
        { "1.234.56", 1234.56 },
        { "1000.5", 1000.5 },
        { ",5", 0.5 },
        { "5,", 5 },
        { ",", nothing },
        { "0.500", nothing },
        { "1,500.000", nothing },
        { "1.2.3", nothing },
        { "1 500", nothing },
        { "-5", nothing },
        // Beyond the basic table.
        { "0,5", 0.5 },
        { "1,50", 1.5 },
        { "1,234,56", 1234.56 },
        { "1000,5", 1000.5 },
        { "+5", 5 },
        { "\t7\n", 7 },
        { "12.34,5", nothing },
        { "1.234,567", nothing },
        { "01.500", nothing },
        { ".", nothing },
        { "1e5", nothing },
        { QString(400, QLatin1Char('9')), nothing }, // would be infinity
        { QString(400, QLatin1Char('9')) + QStringLiteral(",5"), nothing },
        { "0", 0 },
        { "0,00", 0 },
        { "1.000.000,5", 1000000.5 },
        { "12.345,6", 12345.6 },
        { "1234.567", nothing },
        { "1,2,3", nothing },
        { "12a", nothing },
        { "inf", nothing },
        { "nan", nothing },
        { "١٢", nothing }, // digits of another script
        { "1..5", nothing },
    };
    for (const Typed &t : table) {
        SCOPED_TRACE(t.text.toStdString());
        const auto got = parseMoney(t.text);
        // Stops the test on a mismatch, because the lines below dereference both optionals.
        ASSERT_EQ(got.has_value(), t.amount.has_value()) << (got ? *got : 0.0);
        if (got) {
            EXPECT_EQ(*got, *t.amount);
            // Minus zero compares equal to zero, so the check above would let it through; the sign
            // bit tells them apart.
            EXPECT_FALSE(std::signbit(*got));
        }
    }
}

struct Shown
{
    double amount;
    const char *text;
};

TEST(FormatMoney, GroupsRoundsHalvesUpAndKeepsTheSignOfTheAmount)
{
    // The stored double decides, not the literal as written. Halves move away from zero, as -1.875
    // shows, and a carry can add a group: 999.999 becomes 1.000,00.
    const std::vector<Shown> table {
        { 0, "0,00" },
        { 5, "5,00" },
        { 1234.5, "1.234,50" },
        { 1234567.891, "1.234.567,89" },
        { 999.999, "1.000,00" },
        { -42, "-42,00" },
        { -0.001, "-0,00" }, // the sign follows the amount before rounding
        { 0.125, "0,13" }, // exact halves go up
        { 0.375, "0,38" },
        { 1.625, "1,63" },
        { -1.875, "-1,88" },
        { 2.675, "2,67" }, // stored just below the half
        { 1.005, "1,00" },
        { 0.015, "0,01" },
        { 12.345, "12,35" }, // stored just above it
        { 99.995, "100,00" },
        { 0.005, "0,01" },
        { -0.0, "0,00" },
        { 1000, "1.000,00" },
        { 100, "100,00" },
        { 100000, "100.000,00" },
        { -1234.5, "-1.234,50" },
        { 1e15, "1.000.000.000.000.000,00" },
        { 1e20, "100.000.000.000.000.000.000,00" },
        { 0.99999999999999989, "1,00" },
        { std::numeric_limits<double>::denorm_min(), "0,00" },
    };
    for (const Shown &s : table) {
        SCOPED_TRACE(s.text);
        EXPECT_EQ(formatMoney(s.amount), QString::fromUtf8(s.text));
    }
}

TEST(FormatMoney, NeverFailsAndShowsADashForWhatIsNotFinite)
{
    EXPECT_EQ(formatMoney(std::numeric_limits<double>::infinity()), QStringLiteral("—"));
    EXPECT_EQ(formatMoney(-std::numeric_limits<double>::infinity()), QStringLiteral("—"));
    EXPECT_EQ(formatMoney(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("—"));
    // Far beyond any ledger, still every digit with its groups.
    const QString huge = formatMoney(std::numeric_limits<double>::max());
    EXPECT_TRUE(huge.startsWith(QStringLiteral("179.769.313.486.231.570."))) << huge.toStdString();
    EXPECT_TRUE(huge.endsWith(QStringLiteral(".368,00")));
    // The largest double has 309 digits before the comma. They take (309 - 1) / 3 = 102 dots, and
    // the comma with its two zeros adds 3.
    EXPECT_EQ(huge.size(), 309 + 102 + 3);
}

// The reference rounding, read from the exact decimal expansion: the hundredth goes up when the
// third decimal is 5 or more.
QString referenceCents(double x)
{
    char buffer[200];
    // Ninety decimals hold the amounts tested here exactly: a double near 0.001 has its last bit
    // at 2^-62, so its expansion ends within 62 decimals. A shorter text could itself round a
    // value just under a half up to the half.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, 90);
    const std::string exact(buffer, r.ptr);
    const auto point = exact.find('.');
    // Right for amounts of zero or more only; behind a minus sign the decimals would be added in
    // the wrong direction.
    long long cents = std::stoll(exact.substr(0, point)) * 100 + std::stoll(exact.substr(point + 1, 2));
    // One digit settles it: 0.125 gives 12 and then a 5, so 13, while 2.675 expands to 2.67499...
    // and stays at 267.
    if (exact[point + 3] >= '5')
        ++cents;
    // Counting in whole cents makes the carry simple: 999.999 gives 99999 + 1 = 100000, written
    // 1000.00. The padding keeps 5 cents as 05.
    return QString::number(cents / 100) + QLatin1Char('.')
        + QString::number(cents % 100).rightJustified(2, '0');
}

TEST(FormatMoney, RoundsLikeTheExactDecimalValue)
{
    std::mt19937_64 random(2026);
    std::uniform_real_distribution<double> uniform(0.001, 1e9);
    std::uniform_int_distribution<long long> thousandths(0, 999999999999LL);
    // The third kind is an exact half whenever i % 8 is odd: i = 5 adds 0.625.
    for (int i = 0; i < 4000; ++i) {
        // Plain doubles, values typed with three decimals, and binary halves such as 7.125.
        const double x = i % 3 == 0 ? uniform(random)
            : i % 3 == 1            ? double(thousandths(random)) / 1000.0
                                    : double(thousandths(random) / 1000) + double(i % 8) / 8.0;
        SCOPED_TRACE(std::to_string(x));
        ASSERT_EQ(amountText(x), referenceCents(x));
    }
}

TEST(AmountText, HasTwoDecimalsAPointAndNoGrouping)
{
    EXPECT_EQ(amountText(12.5), QStringLiteral("12.50"));
    EXPECT_EQ(amountText(1500), QStringLiteral("1500.00"));
    EXPECT_EQ(amountText(0.125), QStringLiteral("0.13"));
    EXPECT_EQ(amountText(999.999), QStringLiteral("1000.00"));
    EXPECT_EQ(amountText(0), QStringLiteral("0.00"));
    EXPECT_EQ(amountText(1234567.891), QStringLiteral("1234567.89"));
    EXPECT_EQ(amountText(std::numeric_limits<double>::infinity()), QString());
    // What the product dialog starts with.
    EXPECT_EQ(amountFieldText(12.5), QStringLiteral("12,50"));
    EXPECT_EQ(amountFieldText(1234.5), QStringLiteral("1234,50"));
    EXPECT_EQ(parseMoney(amountFieldText(1234.5)), 1234.5);
}

TEST(MoneyRoundTrip, TheDisplayTextReadsBackAsTheAmountRoundedToHundredths)
{
    EXPECT_EQ(parseMoney(QStringLiteral("0,00")), 0.0);
    EXPECT_EQ(parseMoney(QStringLiteral("12,50")), 12.5);
    EXPECT_EQ(parseMoney(QStringLiteral("1.234,50")), 1234.5);
    EXPECT_EQ(parseMoney(QStringLiteral("1.234.567,89")), 1234567.89);

    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> scale(-3, 12);
    for (int i = 0; i < 5000; ++i) {
        // Even rounds vary the size from thousandths up to 10^12; odd ones are already whole
        // hundredths. None is negative, since parseMoney refuses a minus sign.
        const double x = i % 2 == 0 ? unit(random) * std::pow(10.0, scale(random))
                                    : std::round(unit(random) * 1e12) / 100.0;
        const QString shown = formatMoney(x);
        SCOPED_TRACE(shown.toStdString());
        const auto read = parseMoney(shown);
        ASSERT_TRUE(read);
        // Texts are compared, not doubles, because x may have more than two decimals: 0.126 shows
        // 0,13, reads as 0.13 and shows 0,13 again.
        ASSERT_EQ(formatMoney(*read), shown);
    }
}

} // namespace
