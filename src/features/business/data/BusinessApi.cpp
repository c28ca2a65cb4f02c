/*
 * Turns ledger calls into authorized HTTP requests and typed results. The four reads wait for
 * authorize(), send a GET and hand the answer to a strict domain reader, while the writes finish
 * their body or path from the arguments first and only then ask for the client and token. A
 * non-finite amount therefore fails before a request goes out. The client and token that
 * authorize() returns live in the coroutine frame, so the request can use them across suspensions.
 */
#include "features/business/data/BusinessApi.h"

#include "core/network/ApiClient.h"
#include "core/network/PathSegment.h"
#include "features/business/domain/LedgerDate.h"
#include "features/business/domain/Money.h"

#include <cmath>

namespace kivo {

namespace {

// Only finite amounts are sent; no reader or parser lets another through.
Json amountJson(double amount)
{
    if (!std::isfinite(amount))
        throw ApiFailure::invalidData();
    // Sent as text and not as a JSON number: 1500 becomes "1500.00".
    return toJson(amountText(amount));
}

// Joins collection and id with one slash; the id goes through pathSegment() first, the collection
// is a literal used as it stands.
QString under(const char *collection, const QString &id)
{
    return QLatin1String(collection) + QLatin1Char('/') + pathSegment(id);
}

} // namespace

// Each operation uses only what authorize() handed back once it has resumed, never `this`.

QCoro::Task<BusinessSummary> BusinessApi::summary() const
{
    const auto [client, token] = co_await authorize();
    const auto answer = co_await client->get(QStringLiteral("/business/summary"), token);
    co_return BusinessSummary::fromJson(answerOrNull(answer));
}

QCoro::Task<std::vector<Sale>> BusinessApi::sales() const
{
    const auto [client, token] = co_await authorize();
    const auto answer = co_await client->get(QStringLiteral("/business/sales"), token);
    co_return Sale::listFromJson(answerOrNull(answer));
}

QCoro::Task<std::vector<Expense>> BusinessApi::expenses() const
{
    const auto [client, token] = co_await authorize();
    const auto answer = co_await client->get(QStringLiteral("/business/expenses"), token);
    co_return Expense::listFromJson(answerOrNull(answer));
}

QCoro::Task<std::vector<Product>> BusinessApi::products() const
{
    const auto [client, token] = co_await authorize();
    const auto answer = co_await client->get(QStringLiteral("/business/products"), token);
    co_return Product::listFromJson(answerOrNull(answer));
}

QCoro::Task<> BusinessApi::addSale(std::optional<double> amount, QString description,
    std::optional<QString> productId, qint64 quantity, QDateTime day) const
{
    // Optional keys are left out, not sent as null: with no product, description or amount and a
    // quantity of 3, the body holds just quantity and sold_on.
    Json body = Json::object();
    if (productId)
        body["product_id"] = toJson(*productId);
    if (!description.isEmpty())
        body["description"] = toJson(description);
    body["quantity"] = quantity;
    if (amount)
        body["amount"] = amountJson(*amount);
    body["sold_on"] = toJson(isoDate(day));
    // The body is complete by now, so a non-finite amount has already thrown and no token was read
    // for it.
    const auto [client, token] = co_await authorize();
    PostOptions options;
    options.body = std::move(body);
    options.token = token;
    co_await client->post(QStringLiteral("/business/sales"), std::move(options));
}

QCoro::Task<> BusinessApi::addExpense(
    QString category, QString description, QDateTime day, double amount) const
{
    Json body = Json::object();
    body["category"] = toJson(category);
    body["description"] = toJson(description);
    body["amount"] = amountJson(amount);
    body["spent_on"] = toJson(isoDate(day));
    const auto [client, token] = co_await authorize();
    PostOptions options;
    options.body = std::move(body);
    options.token = token;
    co_await client->post(QStringLiteral("/business/expenses"), std::move(options));
}

QCoro::Task<> BusinessApi::saveProduct(std::optional<QString> productId, QString name, double unitPrice,
    qint64 stock, qint64 lowStockThreshold) const
{
    Json body = Json::object();
    body["name"] = toJson(name);
    body["unit_price"] = amountJson(unitPrice);
    body["stock"] = stock;
    body["low_stock_threshold"] = lowStockThreshold;
    // The id alone decides between the two requests. The path is built before the suspension and
    // stays empty for a new product, which goes to the collection itself.
    const std::optional<QString> path
        = productId ? std::optional(under("/business/products", *productId)) : std::nullopt;
    const auto [client, token] = co_await authorize();
    if (path) {
        // put() takes body and token directly, post() takes them in PostOptions; the body is moved
        // from in either branch, so it must not be read afterwards.
        co_await client->put(*path, std::move(body), token);
    } else {
        PostOptions options;
        options.body = std::move(body);
        options.token = token;
        co_await client->post(QStringLiteral("/business/products"), std::move(options));
    }
}

QCoro::Task<> BusinessApi::deleteSale(QString saleId) const
{
    const QString path = under("/business/sales", saleId);
    const auto [client, token] = co_await authorize();
    co_await client->del(path, token);
}

QCoro::Task<> BusinessApi::deleteExpense(QString expenseId) const
{
    const QString path = under("/business/expenses", expenseId);
    const auto [client, token] = co_await authorize();
    co_await client->del(path, token);
}

QCoro::Task<> BusinessApi::archiveProduct(QString productId) const
{
    // Archiving is a DELETE on the product's path, the same form of request as for sales and
    // expenses.
    const QString path = under("/business/products", productId);
    const auto [client, token] = co_await authorize();
    co_await client->del(path, token);
}

} // namespace kivo
