// Strict reading of the ledger records: each good answer, a table of single changes that must fail
// the whole load and of changes that must still read, and the ledger's days, which never move with
// the zone this program runs in.
#include "core/json/ReadError.h"
#include "features/business/domain/BusinessSummary.h"
#include "features/business/domain/Expense.h"
#include "features/business/domain/LedgerDate.h"
#include "features/business/domain/Product.h"
#include "features/business/domain/Sale.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kivo;

namespace {

// Feeds JSON to the readers of products, sales, expenses and the summary, and checks which answers
// they take, which they refuse with a ReadError and what values come out. Most of it is driven by
// cases(): a good document per record, plus changes that applied() makes one at a time on a fresh
// copy, so a failure points to one cause. The tests after it compare fields one by one and check
// the days, both as read from an answer and as written by isoDate and rowDate.
const char *productJson = R"({"id":"p1","name":"Tarta de queso","unit_price":"18.50","stock":3,
    "low_stock_threshold":4,"low_stock":true})";
const char *saleJson = R"({"id":"s1","description":"Galletas de avena","quantity":2,"amount":7.5,
    "sold_on":"2026-03-05"})";
// In UTC this moment is 04:30 on 2 March, yet the day expected from it is 1 March, the date as
// written.
const char *expenseJson = R"({"id":"e1","category":"insumos","description":"","amount":42,
    "spent_on":"2026-03-01T23:30:00-05:00"})";

Json summaryJson()
{
    Json s = Json::parse(R"({"sales_total":"1500.00","sales_count":3,"expenses_total":312.4,
        "estimated_profit":-42,"top_products":[{"amount":"150.00","name":"Tarta de queso","quantity":3}],
        "has_data":true})");
    // Uses the same product text as the product tests, so the summary's low stock can be compared
    // with a product read on its own.
    s["low_stock"] = Json::array({ Json::parse(productJson) });
    return s;
}

// One edit to a good document. The pointer is a JSON pointer, and an empty one means the whole
// document. The optional keeps two cases apart that readers could confuse: a key that is missing
// and a key that holds null.
struct Change
{
    const char *pointer;
    std::optional<Json> value; // nothing: the key is removed
};

Change drop(const char *pointer)
{
    return { pointer, std::nullopt };
}
Change put(const char *pointer, Json value)
{
    return { pointer, std::move(value) };
}

// Takes the document by value, so the caller's good copy stays as it was for the next change.
Json applied(Json j, const Change &c)
{
    const Json::json_pointer p(c.pointer);
    // Assigning through the pointer also adds a key that is not there yet, as /1/extra needs.
    // Removing goes through the parent object, so a drop must name a key and cannot use the empty
    // pointer.
    if (c.value)
        j[p] = *c.value;
    else
        j[p.parent_pointer()].erase(p.back());
    return j;
}

struct RecordCase
{
    const char *record;
    // The result is thrown away; only whether the call throws matters here.
    std::function<void(const Json &)> read;
    Json good;
    std::vector<Change> failing;
    std::vector<Change> accepted;
};

// Products and sales hold two records, and most changes hit the second, so a reader that stopped
// after a good first one would be caught. Counts must be JSON integers: 3.0 and 1e2 fail although
// they are whole, and 18446744073709551615 is beyond a signed 64-bit integer. Money is looser and
// may be a number or a text with a decimal point, but 12,50 with a comma fails, and so does 1e400,
// which no double can hold. Days must exist, so 2026-02-30 fails, and a time after the day is
// checked although only the day is kept.
std::vector<RecordCase> cases()
{
    const Json product = Json::parse(productJson);
    const Json sale = Json::parse(saleJson);
    const Json expense = Json::parse(expenseJson);
    return {
        { "products", [](const Json &j) { Product::listFromJson(j); }, Json::array({ product, product }),
            { drop("/1/low_stock"), put("/1/low_stock", "true"), put("/1/stock", "3"), put("/1/stock", 3.0),
                put("/1/stock", 1e2), put("/1/stock", 18446744073709551615ull), put("/1/unit_price", "12,50"),
                put("/1/unit_price", "doce"), put("/1/unit_price", "inf"), put("/1/unit_price", "1e400"),
                put("/1/unit_price", true), put("/1/unit_price", nullptr), drop("/1/low_stock_threshold"),
                put("/1/low_stock_threshold", 0.5), drop("/1/id"), put("/1/name", 7), put("/1", "p2"),
                put("", Json::object()), put("", Json::object({ { "products", Json::array() } })) },
            { put("/1/unit_price", 18), put("/1/unit_price", 18.5), put("/1/unit_price", " 18.5 "),
                put("/1/stock", -2), put("/1/extra", "x"), put("", Json::array()) } },
        { "sales", [](const Json &j) { Sale::listFromJson(j); }, Json::array({ sale, sale }),
            { drop("/1/id"), drop("/1/description"), put("/1/description", nullptr), put("/1/quantity", 2.0),
                put("/1/quantity", "2"), put("/1/amount", "7,50"), drop("/1/amount"),
                put("/1/amount", Json::array()), put("/1/sold_on", "05/03/2026"),
                put("/1/sold_on", "2026-3-5"), put("/1/sold_on", "2026-02-30"),
                put("/1/sold_on", "2026-03-05T25:00:00"), put("/1/sold_on", "2026-03-05Tmañana"),
                put("/1/sold_on", "2026-03-05T10:00:00+25:00"), put("/1/sold_on", ""),
                put("/1/sold_on", 20260305), put("", Json::object()), put("/0", Json::array()) },
            { put("/1/sold_on", "2026-03-05T10:00:00Z"), put("/1/sold_on", "2026-03-05T10:00:00"),
                put("/1/sold_on", "2026-03-05 10:00:00.123+01:00"), put("/1/amount", "7.50"),
                put("/1/amount", 0) } },
        { "expenses", [](const Json &j) { Expense::listFromJson(j); }, Json::array({ expense }),
            { drop("/0/description"), put("/0/category", nullptr), put("/0/amount", "42 €"),
                put("/0/spent_on", "01/03/2026"), drop("/0/spent_on"), put("", "gastos") },
            { put("/0/description", "Harina de fuerza"), put("/0/amount", "42"), put("/0/amount", 42.0) } },
        { "summary", [](const Json &j) { BusinessSummary::fromJson(j); }, summaryJson(),
            { put("/sales_count", 3.0), put("/sales_count", "3"), put("/sales_total", "1.500,00"),
                put("/sales_total", "12,50"), drop("/has_data"), put("/has_data", 1), drop("/top_products"),
                put("/top_products", Json::object()), drop("/top_products/0/quantity"),
                put("/top_products/0/quantity", 3.0), put("/top_products/0", "Tarta"), drop("/low_stock"),
                drop("/low_stock/0/low_stock"), put("/low_stock/0/stock", "3"),
                put("/estimated_profit", nullptr), put("", Json::array()), put("", nullptr) },
            { put("/top_products", Json::array()), put("/low_stock", Json::array()), put("/has_data", false),
                put("/sales_total", 1500), put("/sales_total", 1500.0),
                put("/estimated_profit", "-42.00") } },
    };
}

TEST(LedgerRecords, GoodAnswersReadAndEverySingleFaultFailsTheWholeLoad)
{
    for (const RecordCase &c : cases()) {
        SCOPED_TRACE(c.record);
        // The unchanged document must read first; without that, the throws expected below would
        // prove nothing about the change.
        EXPECT_NO_THROW(c.read(c.good));
        for (const Change &change : c.failing) {
            SCOPED_TRACE(
                std::string(change.pointer) + " = " + (change.value ? change.value->dump() : "<removed>"));
            // Another exception type fails as well, so an error of the JSON library must not
            // escape from a reader in place of a ReadError.
            EXPECT_THROW(c.read(applied(c.good, change)), ReadError);
        }
        for (const Change &change : c.accepted) {
            SCOPED_TRACE(
                std::string(change.pointer) + " = " + (change.value ? change.value->dump() : "<removed>"));
            EXPECT_NO_THROW(c.read(applied(c.good, change)));
        }
    }
}

TEST(LedgerRecords, FieldsReadAsWritten)
{
    const Product p = Product::listFromJson(Json::array({ Json::parse(productJson) })).at(0);
    // Compares whole records, which also shows that the price text "18.50" became the number 18.5.
    EXPECT_EQ(p, (Product { "p1", "Tarta de queso", 18.5, 3, 4, true }));
    const Sale s = Sale::listFromJson(Json::array({ Json::parse(saleJson) })).at(0);
    EXPECT_EQ(s, (Sale { "s1", "Galletas de avena", 2, 7.5, QDate(2026, 3, 5) }));
    const Expense e = Expense::listFromJson(Json::array({ Json::parse(expenseJson) })).at(0);
    // An empty description is a value and stays empty; only a missing one is refused, as the table
    // above shows.
    EXPECT_EQ(e, (Expense { "e1", "insumos", "", 42, QDate(2026, 3, 1) }));

    const BusinessSummary summary = BusinessSummary::fromJson(summaryJson());
    EXPECT_EQ(summary.salesTotal, 1500);
    EXPECT_EQ(summary.salesCount, 3);
    EXPECT_EQ(summary.expensesTotal, 312.4);
    EXPECT_EQ(summary.estimatedProfit, -42);
    EXPECT_EQ(summary.topProducts, (std::vector<TopProduct> { { 150, "Tarta de queso", 3 } }));
    EXPECT_EQ(summary.lowStock, std::vector<Product> { p });
    EXPECT_TRUE(summary.hasData);

    // An answer for a ledger with no entries still carries all its keys; empty lists and zeros are
    // read as they are.
    const BusinessSummary empty = BusinessSummary::fromJson(Json::parse(R"({"sales_total":0,"sales_count":0,
        "expenses_total":0,"estimated_profit":0,"top_products":[],"low_stock":[],"has_data":false})"));
    EXPECT_FALSE(empty.hasData);
    EXPECT_TRUE(empty.topProducts.empty());
    EXPECT_TRUE(empty.lowStock.empty());
}

TEST(LedgerRecords, AMoneyValueReadsTheSameInEveryForm)
{
    // JSON keeps integers and floats as different types, so both are tried beside the two texts.
    // For money they must all give 1500, whereas a count given as a float is refused.
    for (const Json &total : { Json(1500), Json(1500.0), Json("1500.00"), Json("1500") }) {
        Json s = summaryJson();
        s["sales_total"] = total;
        EXPECT_EQ(BusinessSummary::fromJson(s).salesTotal, 1500) << total.dump();
    }
}

struct Day
{
    const char *written;
    QDate day;
};

TEST(LedgerDates, TheCalendarDateWrittenIsKeptInEveryZone)
{
    // The offsets are picked so that a conversion to UTC would change the day: 00:30 at +14:00 is
    // 10:30 on 28 February, and 23:00 at -11:00 on 31 December is already 1 January 2027.
    const std::vector<Day> table {
        { "2026-03-05", QDate(2026, 3, 5) },
        { "2026-03-01T23:30:00-05:00", QDate(2026, 3, 1) },
        { "2026-03-01T00:30:00+14:00", QDate(2026, 3, 1) },
        { "2026-03-05T23:59:59.999Z", QDate(2026, 3, 5) },
        { "2026-03-05T00:00:00", QDate(2026, 3, 5) },
        { "2026-12-31T23:00:00-11:00", QDate(2026, 12, 31) },
    };
    for (const Day &d : table) {
        Json sale = Json::parse(saleJson);
        // Only the day is replaced, so the rest of the sale cannot be the reason for a failure.
        sale["sold_on"] = d.written;
        EXPECT_EQ(Sale::listFromJson(Json::array({ sale })).at(0).soldOn, d.day) << d.written;
    }
}

// A QDateTime built without a zone is in local time. The moments lie at or near midnight, where a
// detour through UTC would give the neighbouring day in zones far enough from it.
TEST(LedgerDates, TheSentDayIsTheLocalCalendarDayOfTheMoment)
{
    EXPECT_EQ(isoDate(QDateTime(QDate(2026, 3, 5), QTime(0, 0))), QStringLiteral("2026-03-05"));
    EXPECT_EQ(isoDate(QDateTime(QDate(2026, 3, 6), QTime(0, 30))), QStringLiteral("2026-03-06"));
    EXPECT_EQ(isoDate(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59))), QStringLiteral("2026-12-31"));
    // The year is padded to four digits, so 987 is sent as 0987.
    EXPECT_EQ(isoDate(QDateTime(QDate(987, 1, 2), QTime(12, 0))), QStringLiteral("0987-01-02"));
}

TEST(LedgerDates, ARowShowsDayMonthAndYearWithoutLeadingZeros)
{
    // The row text is for display only: the sale reader refuses days with slashes, such as
    // 05/03/2026.
    EXPECT_EQ(rowDate(QDate(2026, 3, 5)), QStringLiteral("5/3/2026"));
    EXPECT_EQ(rowDate(QDate(2026, 12, 25)), QStringLiteral("25/12/2026"));
}

} // namespace
