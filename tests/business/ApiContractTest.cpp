// The requests of the ledger's client against the fake server: method, target with encoded ids, no
// query, the body byte for byte, the headers, and the answer read into records; the token rule and
// failures passed on unchanged. This program runs in Asia/Tokyo, where a day's start is the
// previous day in UTC.
#include "BusinessFixture.h"

#include "core/json/ReadError.h"
#include "core/network/ApiFailure.h"
#include "features/business/domain/Money.h"

#include <QTimeZone>

#include <functional>

using namespace kivo;
using namespace kivo::test;

namespace {

// An id that needs escaping: a blank, a slash and a non-ASCII letter.
const QString oddId = QStringLiteral("id 7/ñ");
// This is oddId as UTF-8 with percent escapes: the blank is %20, the slash is %2F so that it
// cannot start a new path segment, and ñ is its two bytes C3 B1. The contracts append it to a path
// to show that an id travels as one segment.
const QByteArray oddSegment = "id%207%2F%C3%B1";

// Just after midnight on 5 March, Tokyo time.
const QDateTime fifthOfMarch(QDate(2026, 3, 5), QTime(0, 30));

// The price comes as a string and is expected back as the number 18.5. The wrong-shape test reuses
// this good record ahead of one that lacks low_stock.
const char *productJson = R"({"id":"p1","name":"Tarta de queso","unit_price":"18.50","stock":3,
    "low_stock_threshold":4,"low_stock":true})";
// Money appears here as a string, a whole number and a fraction, so one answer checks that all
// three forms read as amounts.
const char *summaryJson = R"({"sales_total":"1530.50","sales_count":3,"expenses_total":312,
    "estimated_profit":1218.5,"top_products":[{"amount":"150.00","name":"Tarta de queso","quantity":3}],
    "low_stock":[],"has_data":true})";
// The second sale carries a time and an offset: 18:00 at -05:00 is 23:00 UTC on 4 March and 08:00
// on 5 March in Tokyo. The record must keep the day as written, the 4th.
const char *salesJson = R"([{"id":"s1","description":"Galletas de avena","quantity":2,"amount":7.5,
    "sold_on":"2026-03-05"},{"id":"s2","description":"Tarta de queso","quantity":1,"amount":"18.50",
    "sold_on":"2026-03-04T18:00:00-05:00"}])";
const char *expensesJson = R"([{"id":"e1","category":"renta","description":"Local de marzo","amount":450,
    "spent_on":"2026-03-01"}])";

// One row of the contract table: the answer to queue, the call that provokes the request, and the
// request expected from it. An empty answer makes the test queue a response without a body.
struct Contract
{
    const char *name;
    QByteArray answer;
    std::function<QCoro::Task<>(BusinessApi &)> call; // calls the API and checks what it read
    QByteArray method;
    QByteArray target;
    QByteArray body; // exactly as sent; empty for a request without a body
};

// Three tests walk this table: with a token, without one, and with a failing store. An operation
// added here is therefore checked in all three. The lambdas capture nothing and use only their
// argument and constants of this namespace, so their coroutines do not depend on the row that
// started them.
std::vector<Contract> contracts()
{
    return {
        { "summary", summaryJson,
            [](BusinessApi &api) -> QCoro::Task<> {
                const BusinessSummary s = co_await api.summary();
                EXPECT_EQ(s.salesTotal, 1530.5);
                EXPECT_EQ(s.salesCount, 3);
                EXPECT_EQ(s.expensesTotal, 312);
                EXPECT_EQ(s.estimatedProfit, 1218.5);
                EXPECT_EQ(s.topProducts.at(0).name, QStringLiteral("Tarta de queso"));
                EXPECT_TRUE(s.hasData);
            },
            "GET", "/business/summary", "" },
        { "sales", salesJson,
            [](BusinessApi &api) -> QCoro::Task<> {
                const auto sales = co_await api.sales();
                EXPECT_EQ(sales.size(), 2u);
                // An ASSERT cannot guard the indexing below, because it leaves with a plain
                // return, which a coroutine does not allow. Hence the EXPECT followed by
                // co_return.
                if (sales.size() != 2u)
                    co_return;
                EXPECT_EQ(sales[0], (Sale { "s1", "Galletas de avena", 2, 7.5, QDate(2026, 3, 5) }));
                EXPECT_EQ(sales[1].amount, 18.5);
                EXPECT_EQ(sales[1].soldOn, QDate(2026, 3, 4)); // as written, not Tokyo's 5 March
            },
            "GET", "/business/sales", "" },
        { "expenses", expensesJson,
            [](BusinessApi &api) -> QCoro::Task<> {
                const auto expenses = co_await api.expenses();
                EXPECT_EQ(expenses,
                    (std::vector<Expense> { { "e1", "renta", "Local de marzo", 450, QDate(2026, 3, 1) } }));
            },
            "GET", "/business/expenses", "" },
        { "products", QByteArray("[") + productJson + "]",
            [](BusinessApi &api) -> QCoro::Task<> {
                const auto products = co_await api.products();
                EXPECT_EQ(products, (std::vector<Product> { { "p1", "Tarta de queso", 18.5, 3, 4, true } }));
            },
            "GET", "/business/products", "" },
        { "sale with everything", "{}",
            [](BusinessApi &api) -> QCoro::Task<> {
                // The amount goes out as text with two decimals, 12.5 as "12.50". The moment is
                // 00:30 in Tokyo, which is 15:30 on 4 March in UTC, so the 03-05 in the body can
                // only come from the local day.
                co_await api.addSale(
                    12.5, QStringLiteral("Tarta de queso"), QStringLiteral("p1"), 2, fifthOfMarch);
            },
            "POST", "/business/sales",
            R"({"product_id":"p1","description":"Tarta de queso","quantity":2,"amount":"12.50","sold_on":"2026-03-05"})" },
        { "sale of a product only", "{}",
            [](BusinessApi &api) -> QCoro::Task<> {
                // A missing amount and an empty description leave their keys out of the body
                // altogether; neither goes as null or as an empty string.
                co_await api.addSale(std::nullopt, QString(), QStringLiteral("p1"), 2, fifthOfMarch);
            },
            "POST", "/business/sales", R"({"product_id":"p1","quantity":2,"sold_on":"2026-03-05"})" },
        { "sale without a product", "{}",
            [](BusinessApi &api) -> QCoro::Task<> {
                // 0.125 is exact in binary, so it is a true tie between 0.12 and 0.13; the body
                // fixes that it rounds up to "0.13". Without a product there is no product_id key.
                co_await api.addSale(
                    0.125, QStringLiteral("Pan de masa madre"), std::nullopt, 1, fifthOfMarch);
            },
            "POST", "/business/sales",
            R"({"description":"Pan de masa madre","quantity":1,"amount":"0.13","sold_on":"2026-03-05"})" },
        { "expense without a description", "{}",
            [](BusinessApi &api) -> QCoro::Task<> {
                // Unlike a sale, an expense keeps its description key when the text is empty.
                co_await api.addExpense(QStringLiteral("insumos"), QString(), fifthOfMarch, 1500);
            },
            "POST", "/business/expenses",
            R"({"category":"insumos","description":"","amount":"1500.00","spent_on":"2026-03-05"})" },
        { "new product", "{}",
            [](BusinessApi &api) -> QCoro::Task<> {
                // No id means a new product, sent with POST to the collection. A price of 0 is a
                // real price and is still sent, as "0.00".
                co_await api.saveProduct(std::nullopt, QStringLiteral("Galletas de avena"), 0, 12, 5);
            },
            "POST", "/business/products",
            R"({"name":"Galletas de avena","unit_price":"0.00","stock":12,"low_stock_threshold":5})" },
        { "edited product", "{}",
            [](BusinessApi &api) -> QCoro::Task<> {
                // An id turns the same method into a PUT on that product. The id stands in the
                // path and not in the body, and the quotes in the name arrive escaped as JSON
                // asks.
                co_await api.saveProduct(oddId, QStringLiteral("Tarta \"grande\""), 1234.5, 3, 0);
            },
            "PUT", "/business/products/" + oddSegment,
            R"({"name":"Tarta \"grande\"","unit_price":"1234.50","stock":3,"low_stock_threshold":0})" },
        { "sale removed", "", [](BusinessApi &api) -> QCoro::Task<> { co_await api.deleteSale(oddId); },
            "DELETE", "/business/sales/" + oddSegment, "" },
        { "expense removed", "", [](BusinessApi &api) -> QCoro::Task<> { co_await api.deleteExpense(oddId); },
            "DELETE", "/business/expenses/" + oddSegment, "" },
        { "product archived", "",
            [](BusinessApi &api) -> QCoro::Task<> { co_await api.archiveProduct(oddId); }, "DELETE",
            "/business/products/" + oddSegment, "" },
    };
}

class ApiContract : public BusinessTest
{ };

// The date cases rest on this zone. In a program running in UTC the local day and the UTC day are
// the same, so those cases could no longer tell a right conversion from a missing one.
TEST_F(ApiContract, ThisProgramRunsInTokyo)
{
    ASSERT_EQ(QTimeZone::systemTimeZoneId(), QByteArray("Asia/Tokyo"));
}

TEST_F(ApiContract, EveryOperationSendsItsRequestAndReadsItsAnswer)
{
    for (const Contract &c : contracts()) {
        SCOPED_TRACE(c.name);
        // Clearing first makes the count below belong to this row alone, so a request sent twice
        // shows up as 2.
        server.clearRequests();
        server.enqueue(c.answer.isEmpty() ? FakeResponse::empty() : FakeResponse::json(200, c.answer));
        // The pointer returned by api() is a temporary that lives until the end of the full
        // expression, so the API outlasts the awaited call that holds a reference to it.
        EXPECT_NO_THROW(await(c.call(*api())));
        ASSERT_EQ(server.requestCount(), 1);
        const RecordedRequest &r = server.last();
        EXPECT_EQ(r.method, c.method);
        EXPECT_EQ(r.target, c.target); // no query either
        EXPECT_EQ(r.header("Authorization"), QByteArray("Bearer tok-1"));
        // The header is expected on each row, also on a GET or DELETE that has no body.
        EXPECT_EQ(r.header("Content-Type"), QByteArray("application/json"));
        EXPECT_EQ(r.body, c.body);
    }
}

TEST_F(ApiContract, ASaleRegisteredAfterMidnightInTokyoIsSentWithTokyosDay)
{
    // 00:30 on 6 March in Tokyo is still 5 March in UTC.
    const QDateTime utc(QDate(2026, 3, 5), QTime(15, 30), QTimeZone::utc());
    // The same instant is given once in UTC and once in local time. Both must yield 6 March; a day
    // taken from the value's own zone would give the 5th for the first of them.
    for (const QDateTime &moment : { utc, utc.toLocalTime() }) {
        server.clearRequests();
        server.enqueue(FakeResponse::json(201, "{}"));
        await(api()->addSale(std::nullopt, QString(), QStringLiteral("p1"), 1, moment));
        ASSERT_EQ(server.requestCount(), 1);
        EXPECT_EQ(
            server.last().body, QByteArray(R"({"product_id":"p1","quantity":1,"sold_on":"2026-03-06"})"));
    }
}

TEST_F(ApiContract, ASaleOfAProductWithAnAmountThatDoesNotReadIsSentWithoutOne)
{
    server.enqueue(FakeResponse::json(201, "{}"));
    // Text that does not parse gives no amount, and with a product that is allowed: the request
    // goes out without the key, as if the field had been left empty.
    await(api()->addSale(
        parseMoney(QStringLiteral("1.2.3")), QString(), QStringLiteral("p1"), 2, fifthOfMarch));
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.last().body, QByteArray(R"({"product_id":"p1","quantity":2,"sold_on":"2026-03-05"})"));
}

TEST_F(ApiContract, WithoutAStoredTokenNothingIsSent)
{
    tokens->setToken(std::nullopt);
    for (const Contract &c : contracts()) {
        SCOPED_TRACE(c.name);
        try {
            await(c.call(*api()));
            // Reached when the call returns normally. It records a failure without throwing, so
            // the loop still goes on to the remaining rows.
            ADD_FAILURE() << "no failure";
        } catch (const ApiFailure &f) {
            EXPECT_EQ(f.code(), QStringLiteral("not_authenticated"));
            EXPECT_EQ(f.message(), QStringLiteral("Inicia sesión de nuevo."));
        }
    }
    // The requests are never cleared in this test, so zero here covers the whole table.
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(ApiContract, AFailingSecureStoreFailsTheOperationAndSendsNothing)
{
    tokens->setFailure(std::make_exception_ptr(std::runtime_error("the keyring is locked")));
    for (const Contract &c : contracts()) {
        SCOPED_TRACE(c.name);
        // The store's own exception has to come through the awaited task; it is neither swallowed
        // nor turned into a request without a token.
        EXPECT_THROW(await(c.call(*api())), std::runtime_error);
    }
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(ApiContract, IdsThatCannotBeASegmentAreRefusedBeforeSending)
{
    // An empty id would leave the path of the whole collection, and "." and ".." are dot segments
    // that URL resolution removes, so a DELETE could end up at another resource.
    for (const QString &id : { QString(), QStringLiteral("."), QStringLiteral("..") }) {
        EXPECT_THROW(await(api()->deleteSale(id)), ApiFailure);
        EXPECT_THROW(await(api()->deleteExpense(id)), ApiFailure);
        EXPECT_THROW(await(api()->archiveProduct(id)), ApiFailure);
        // An empty id is refused here and not taken as a new product; only an absent id means
        // that.
        EXPECT_THROW(await(api()->saveProduct(id, QStringLiteral("Tarta"), 1, 1, 0)), ApiFailure);
    }
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(ApiContract, AnAmountThatIsNotFiniteIsNeverSent)
{
    // Infinity and NaN have no decimal text that could stand in the body, so each of the three
    // operations that send money must fail before sending.
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_THROW(
        await(api()->addSale(inf, QStringLiteral("Tarta"), std::nullopt, 1, fifthOfMarch)), ApiFailure);
    EXPECT_THROW(await(api()->addExpense(QStringLiteral("renta"), QString(), fifthOfMarch, inf)), ApiFailure);
    EXPECT_THROW(
        await(api()->saveProduct(std::nullopt, QStringLiteral("Tarta"), std::nan(""), 1, 0)), ApiFailure);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(ApiContract, TheServicesRefusalArrivesUnchangedAndEndsNoSession)
{
    server.enqueue(FakeResponse::error(422, "invalid_data", "La cantidad debe ser 1 o más."));
    try {
        await(api()->addSale(std::nullopt, QString(), QStringLiteral("p1"), 1, fifthOfMarch));
        ADD_FAILURE() << "no failure";
    } catch (const ApiFailure &f) {
        EXPECT_EQ(f.code(), QStringLiteral("invalid_data"));
        EXPECT_EQ(f.message(), QStringLiteral("La cantidad debe ser 1 o más."));
    }
    server.enqueue(FakeResponse::error(401, "not_authenticated", "Tu sesión ha terminado."));
    try {
        await(api()->deleteSale(QStringLiteral("s1")));
        ADD_FAILURE() << "no failure";
    } catch (const ApiFailure &f) {
        EXPECT_EQ(f.code(), QStringLiteral("not_authenticated"));
        EXPECT_EQ(f.message(), QStringLiteral("Tu sesión ha terminado."));
    }
    EXPECT_EQ(server.requestCount(), 2); // nothing retried
    EXPECT_EQ(tokens->token(), QStringLiteral("tok-1"));
    // One read for each operation and no other call: the 401 neither cleared nor replaced the
    // stored token.
    EXPECT_EQ(tokens->calls(), (std::vector<QString> { "read", "read" }));
}

TEST_F(ApiContract, AListOrSummaryOfTheWrongShapeFailsWithAReadError)
{
    // The cases are an object where a list belongs, a list of something other than records, a good
    // product followed by one without low_stock, a list where an object belongs, and two empty
    // bodies. The third shows that one bad record fails the whole list and is not skipped.
    const std::vector<std::pair<QByteArray, std::function<QCoro::Task<>(BusinessApi &)>>> bad {
        { R"({"sales":[]})", [](BusinessApi &a) -> QCoro::Task<> { co_await a.sales(); } },
        { "[1]", [](BusinessApi &a) -> QCoro::Task<> { co_await a.expenses(); } },
        { QByteArray("[") + productJson + R"(,{"id":"p2","name":"Pan","unit_price":1,"stock":1,
            "low_stock_threshold":0}])",
            [](BusinessApi &a) -> QCoro::Task<> { co_await a.products(); } },
        { "[]", [](BusinessApi &a) -> QCoro::Task<> { co_await a.summary(); } },
        { "", [](BusinessApi &a) -> QCoro::Task<> { co_await a.summary(); } },
        { "", [](BusinessApi &a) -> QCoro::Task<> { co_await a.sales(); } },
    };
    for (const auto &[answer, call] : bad) {
        SCOPED_TRACE(answer.toStdString());
        // The empty bodies come with status 200, so it is the reading that fails and not the
        // status.
        server.enqueue(answer.isEmpty() ? FakeResponse::empty(200) : FakeResponse::json(200, answer));
        EXPECT_THROW(await(call(*api())), ReadError);
    }
}

TEST_F(ApiContract, TheClientMayGoWhileItsRequestRuns)
{
    server.enqueue(FakeResponse::json(200, salesJson).after(std::chrono::milliseconds(50)));
    // Built outside the container, so the reset below drops the only reference the test holds. The
    // answer comes 50 ms later, when the request has to finish without help from the caller's
    // pointer.
    auto api = std::make_shared<BusinessApi>(client, tokens);
    QCoro::Task<std::vector<Sale>> request = api->sales();
    api.reset();
    EXPECT_EQ(await(std::move(request)).size(), 2u);
}

} // namespace
