// "/business": the small-business ledger of the caller's workspace: this month's summary, sales and
// expenses, the products with their stock, and the changes. Amounts arrive as text ("12.50") and are
// answered in each of the forms a service may use: a JSON integer, a real number or text.
#include "AreaRegistry.h"
#include "LedgerStore.h"

#include "core/json/JsonReader.h"

#include <QHttpServer>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace kivo::standin {

// Named, not anonymous: the areas compile several to a file.
namespace business_area {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponse::StatusCode;

std::string text(const QString &s)
{
    return s.toStdString();
}

// The amount in the form picked by `form`: 0 a JSON integer (text when it has cents), 1 a real
// number, 2 text with two decimals.
Json moneyJson(qint64 cents, int form)
{
    // With 1250 cents, forms 0 and 2 both give "12.50" and form 1 gives 12.5; with 1200, form 0
    // gives the integer 12. The remainder lets callers pass a running counter as the form.
    switch (form % 3) {
    case 0:
        if (cents % 100 == 0)
            return Json(cents / 100);
        // Form 0 can't express cents as an integer, so it deliberately continues into the text
        // form.
        [[fallthrough]];
    case 2: {
        // The sign is written separately because the whole part can be zero: -5 cents has whole 0
        // and rest 5, and must read "-0.05". The rest is padded to two digits for the same reason.
        const qint64 whole = std::llabs(cents) / 100, rest = std::llabs(cents) % 100;
        return Json(text(QStringLiteral("%1%2.%3")
                             .arg(cents < 0 ? "-" : "")
                             .arg(whole)
                             .arg(rest, 2, 10, QLatin1Char('0'))));
    }
    default:
        return Json(double(cents) / 100.0);
    }
}

// An amount of a request: decimal text with at most two decimals, or a number; never negative.
std::optional<qint64> centsOf(const Json &value)
{
    if (value.is_string()) {
        // The limit of 12 digits keeps the value times 100 well inside qint64. A sign, a comma or
        // a third decimal makes the match fail.
        static const QRegularExpression pattern(QStringLiteral("^(\\d{1,12})(?:\\.(\\d{1,2}))?$"));
        const auto m = pattern.match(QString::fromStdString(value.get<std::string>()));
        if (!m.hasMatch())
            return std::nullopt;
        // Padding on the right turns a single decimal into tens of cents: "12.5" gives "50" and
        // 1250 in all, while "12" has an empty capture that becomes "00" and gives 1200.
        return m.captured(1).toLongLong() * 100
            + m.captured(2).leftJustified(2, QLatin1Char('0')).toLongLong();
    }
    if (value.is_number_integer()) {
        // An unsigned value is compared as unsigned first, since one above the signed range would
        // change its value when read as int64. The ceiling matches the 12 digits allowed in text.
        if (value.is_number_unsigned()
                ? value.get<std::uint64_t>() > 999999999999ull
                : (value.get<std::int64_t>() < 0 || value.get<std::int64_t>() > 999999999999))
            return std::nullopt;
        return value.get<std::int64_t>() * 100;
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // The range is checked before rounding, because llround has no defined result for a value
        // that doesn't fit.
        if (!std::isfinite(d) || d < 0 || d >= 1e12)
            return std::nullopt;
        // Rounds rather than truncates: 19.99 * 100 comes out slightly under 1999 in binary, and
        // truncation would lose a cent. Further decimals are rounded away, unlike in text, where
        // they are refused.
        return std::llround(d * 100);
    }
    return std::nullopt;
}

// A whole number of the request within [low, high].
std::optional<qint64> wholeOf(const Json &value, qint64 low, qint64 high)
{
    // Real numbers are refused even when whole, so 3.0 is not accepted as 3.
    if (!value.is_number_integer())
        return std::nullopt;
    // Stops values beyond the signed range before the conversion below. The cast of high requires
    // callers to pass a bound that isn't negative.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(high))
        return std::nullopt;
    const qint64 v = value.get<std::int64_t>();
    if (v < low || v > high)
        return std::nullopt;
    return v;
}

std::optional<QDate> dayOf(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    return parseDate(QString::fromStdString(value.get<std::string>()));
}

// A missing key and a value that isn't text give the same empty result. Callers for which the
// field is optional therefore test contains first, to refuse only the wrong type.
std::optional<QString> stringOf(const Json &body, const char *key)
{
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// The form affects only the price; stock and threshold are plain integers in each answer.
// low_stock is worked out at this moment and not stored.
Json present(const LedgerProduct &p, int form)
{
    return Json { { "id", text(p.id) }, { "name", text(p.name) },
        { "unit_price", moneyJson(p.priceCents, form) }, { "stock", p.stock },
        { "low_stock_threshold", p.threshold }, { "low_stock", p.lowStock() } };
}

// The link to the product stays internal: the answer carries the description copied when the sale
// was recorded, but no product id.
Json present(const LedgerSale &s, int form)
{
    return Json { { "id", text(s.id) }, { "description", text(s.description) }, { "quantity", s.quantity },
        { "amount", moneyJson(s.cents, form) }, { "sold_on", text(dateToWire(s.soldOn)) } };
}

Json present(const LedgerExpense &e, int form)
{
    return Json { { "id", text(e.id) }, { "category", text(e.category) },
        { "description", text(e.description) }, { "amount", moneyJson(e.cents, form) },
        { "spent_on", text(dateToWire(e.spentOn)) } };
}

// Newest first; of one day, the last recorded first.
template<typename T, typename Day>
std::vector<const T *> thisMonth(const std::vector<T> &entries, Day day)
{
    // Holds pointers into the ledger's own vector, so the result must be used before anything is
    // added to or erased from that vector.
    std::vector<const T *> out;
    for (const T &e : entries)
        if (inThisMonth(day(e)))
            out.push_back(&e);
    // The sequence numbers come from one rising counter, so no two entries tie and a plain sort
    // gives a fixed order.
    std::sort(out.begin(), out.end(),
        [&](const T *a, const T *b) { return day(*a) != day(*b) ? day(*a) > day(*b) : a->seq > b->seq; });
    return out;
}

// Everything here covers the current month except low_stock, which reads the catalogue as it
// stands now. The totals use fixed money forms that differ from field to field, so one answer
// shows all three.
Json summary(Ledger &ledger)
{
    const auto sales = thisMonth(ledger.sales, [](const LedgerSale &s) { return s.soldOn; });
    const auto expenses = thisMonth(ledger.expenses, [](const LedgerExpense &e) { return e.spentOn; });
    qint64 salesCents = 0, expenseCents = 0;
    struct Seller
    {
        QString name;
        qint64 quantity = 0;
        qint64 cents = 0;
    };
    std::vector<Seller> sellers;
    for (const LedgerSale *s : sales) {
        salesCents += s->cents;
        // The lookup also finds archived products, so a product taken off the catalogue keeps its
        // place in this month's ranking. Sales without a product count in the totals but not in
        // the ranking.
        const LedgerProduct *p = s->productId.isEmpty() ? nullptr : ledger.product(s->productId);
        if (!p)
            continue;
        // Groups by the product's current name: sales made before a rename appear under the new
        // one, and two products with the same name share a row.
        auto it = std::find_if(
            sellers.begin(), sellers.end(), [&](const Seller &x) { return x.name == p->name; });
        // insert may move the elements, so the iterator it returns replaces the old one before the
        // sums below.
        if (it == sellers.end())
            it = sellers.insert(sellers.end(), Seller { p->name });
        it->quantity += s->quantity;
        it->cents += s->cents;
    }
    for (const LedgerExpense *e : expenses)
        expenseCents += e->cents;
    // Ranks by units and then by amount. On a full tie the stable sort keeps the order of first
    // appearance, which is that of the most recent sale.
    std::stable_sort(sellers.begin(), sellers.end(), [](const Seller &a, const Seller &b) {
        return a.quantity != b.quantity ? a.quantity > b.quantity : a.cents > b.cents;
    });
    if (sellers.size() > 5)
        sellers.resize(5);

    Json answer = Json::object();
    answer["sales_total"] = moneyJson(salesCents, 2);
    answer["sales_count"] = qint64(sales.size());
    answer["expenses_total"] = moneyJson(expenseCents, 1);
    // Can be negative: sales of 12000 cents against expenses of 12050 give "-0.50".
    answer["estimated_profit"] = moneyJson(salesCents - expenseCents, 0);
    answer["top_products"] = Json::array();
    // One counter runs through both lists, so the forms keep rotating: after three sellers with
    // forms 0, 1 and 2, the first low-stock product gets 3, which is form 0 again.
    int form = 0;
    for (const Seller &s : sellers)
        answer["top_products"].push_back({ { "amount", moneyJson(s.cents, form++) }, { "name", text(s.name) },
            { "quantity", s.quantity } });
    answer["low_stock"] = Json::array();
    for (const LedgerProduct &p : ledger.products)
        if (!p.archived && p.lowStock())
            answer["low_stock"].push_back(present(p, form++));
    answer["has_data"] = !sales.empty() || !expenses.empty();
    return answer;
}

// The caller's ledger, or the answer that refuses the request.
std::variant<Ledger *, QHttpServerResponse> ledgerFor(StandinService &svc, const QHttpServerRequest &req)
{
    // The account must be known before its permissions can be read. The ledger is looked up only
    // after both checks, so a refused caller never causes one to be created.
    const SampleAccount *a = svc.caller(req);
    if (!a)
        return StandinService::notAuthenticated();
    if (!a->permissions.contains(QStringLiteral("business.manage")))
        return StandinService::error(Status::Forbidden, QStringLiteral("forbidden"),
            QStringLiteral("Tu cuenta no tiene acceso a Mi negocio."));
    return &ledgerOf(svc, *a);
}

QHttpServerResponse notFound(const QString &message)
{
    return StandinService::error(Status::NotFound, QStringLiteral("not_found"), message);
}

// Reads a product body (name, unit price, stock, threshold) into p; the refusal's text otherwise.
std::optional<QString> readProduct(const std::optional<Json> &body, LedgerProduct &p)
{
    // Checks all the fields and writes to p only at the end, so a refusal leaves p as it was. The
    // id and the archived flag are never touched; they belong to the caller.
    if (!body)
        return QStringLiteral("Los datos del producto no son válidos.");
    const auto name = stringOf(*body, "name");
    if (!name || name->trimmed().isEmpty())
        return QStringLiteral("Escribe el nombre del producto.");
    // contains guards at, which throws for a missing key. A missing field and an invalid one get
    // the same message.
    const auto price = body->contains("unit_price") ? centsOf(body->at("unit_price")) : std::nullopt;
    if (!price)
        return QStringLiteral("Revisa el precio: por ejemplo, 12.50.");
    const auto stock = body->contains("stock") ? wholeOf(body->at("stock"), 0, 1000000000) : std::nullopt;
    if (!stock)
        return QStringLiteral("Las unidades en stock deben ser un número entero de 0 o más.");
    const auto threshold = body->contains("low_stock_threshold")
        ? wholeOf(body->at("low_stock_threshold"), 0, 1000000000)
        : std::nullopt;
    if (!threshold)
        return QStringLiteral("El aviso de stock bajo debe ser un número entero de 0 o más.");
    p.name = name->trimmed();
    p.priceCents = *price;
    p.stock = *stock;
    p.threshold = *threshold;
    return std::nullopt;
}

// Expands to several statements, one of which returns from the handler, so it needs svc and req in
// scope, can stand only once in a block and can't be the body of an unbraced if. The response is
// moved because it can't be copied. The reference stays good for the request, as map entries don't
// move.
#define LEDGER_OR_REFUSE(ledger)                                                                             \
    auto found = ledgerFor(svc, req);                                                                        \
    if (auto *refusal = std::get_if<QHttpServerResponse>(&found))                                            \
        return std::move(*refusal);                                                                          \
    Ledger &ledger = *std::get<Ledger *>(found)

void install(QHttpServer &server, StandinService &svc)
{
    server.route("/business/summary", Method::Get, [&svc](const QHttpServerRequest &req) {
        LEDGER_OR_REFUSE(ledger);
        return StandinService::json(summary(ledger));
    });

    server.route("/business/sales", Method::Get, [&svc](const QHttpServerRequest &req) {
        LEDGER_OR_REFUSE(ledger);
        Json answer = Json::array();
        // The three lists start the rotation at different forms (0 here, 1 for expenses, 2 for
        // products), so even their first rows differ in how they write amounts.
        int form = 0;
        for (const LedgerSale *s : thisMonth(ledger.sales, [](const LedgerSale &s) { return s.soldOn; }))
            answer.push_back(present(*s, form++));
        return StandinService::json(answer);
    });

    server.route("/business/expenses", Method::Get, [&svc](const QHttpServerRequest &req) {
        LEDGER_OR_REFUSE(ledger);
        Json answer = Json::array();
        int form = 1;
        for (const LedgerExpense *e :
            thisMonth(ledger.expenses, [](const LedgerExpense &e) { return e.spentOn; }))
            answer.push_back(present(*e, form++));
        return StandinService::json(answer);
    });

    server.route("/business/products", Method::Get, [&svc](const QHttpServerRequest &req) {
        LEDGER_OR_REFUSE(ledger);
        Json answer = Json::array();
        int form = 2;
        for (const LedgerProduct &p : ledger.products)
            if (!p.archived)
                answer.push_back(present(p, form++));
        return StandinService::json(answer);
    });

    // All checks come before the first change, so a refused sale uses up no id and leaves the
    // stock alone. The body takes one of two shapes: a product with optional amount and
    // description, or no product and both of them given.
    server.route("/business/sales", Method::Post, [&svc](const QHttpServerRequest &req) {
        LEDGER_OR_REFUSE(ledger);
        const auto body = StandinService::body(req);
        if (!body)
            return StandinService::invalid(QStringLiteral("Los datos de la venta no son válidos."));
        const auto quantity
            = body->contains("quantity") ? wholeOf(body->at("quantity"), 1, 1000000) : std::nullopt;
        if (!quantity)
            return StandinService::invalid(
                QStringLiteral("La cantidad debe ser un número entero de 1 o más."));
        // Without product_id the pointer stays null and marks a free sale. An id that isn't text
        // is a bad request, while one that is unknown or archived is answered as not found.
        LedgerProduct *product = nullptr;
        if (body->contains("product_id")) {
            const auto id = stringOf(*body, "product_id");
            if (!id)
                return StandinService::invalid(QStringLiteral("El producto elegido no es válido."));
            product = ledger.product(*id);
            if (!product || product->archived)
                return notFound(QStringLiteral("Ese producto ya no está en tu catálogo."));
        }
        std::optional<QString> description;
        if (body->contains("description")) {
            description = stringOf(*body, "description");
            if (!description)
                return StandinService::invalid(QStringLiteral("La descripción no es válida."));
            *description = description->trimmed();
        }
        // Stays empty when no amount was sent, which differs from an amount of 0: only the empty
        // case falls back to the product's price.
        std::optional<qint64> cents;
        if (body->contains("amount")) {
            cents = centsOf(body->at("amount"));
            if (!cents)
                return StandinService::invalid(QStringLiteral("Revisa el importe: por ejemplo, 12.50."));
        }
        const auto soldOn = body->contains("sold_on") ? dayOf(body->at("sold_on")) : std::nullopt;
        if (!soldOn)
            return StandinService::invalid(QStringLiteral("La fecha de la venta no es válida (AAAA-MM-DD)."));
        // A free sale has no product to supply a name or a price, so it must bring both itself.
        if (!product && (!cents || !description || description->isEmpty()))
            return StandinService::invalid(QStringLiteral("Indica qué vendiste y el importe."));
        LedgerStore &store = ledgers(svc);
        LedgerSale sale;
        // Id and sequence come from the same counter: if it stands at 5100, the sale gets "s-5101"
        // and sequence 5102.
        sale.id = store.newId("s-");
        sale.seq = store.seq();
        sale.quantity = *quantity;
        sale.soldOn = *soldOn;
        if (product) {
            sale.productId = product->id;
            // The name is copied into the sale, so later edits of the product don't rewrite its
            // history. A blank description counts as none.
            sale.description = description && !description->isEmpty() ? *description : product->name;
            // A given amount is the total of the sale, not a unit price. For 6 units at 350 cents,
            // no amount gives 2100, while "19.50" gives 1950.
            sale.cents = cents ? *cents : product->priceCents * *quantity;
            // Selling more than is in stock is accepted and the stock stops at 0: with 2 units
            // left, a sale of 5 leaves 0.
            product->stock = std::max<qint64>(0, product->stock - *quantity);
        } else {
            sale.description = *description;
            sale.cents = *cents;
        }
        ledger.sales.push_back(sale);
        return StandinService::json(present(sale, 2), Status::Created);
    });

    server.route("/business/expenses", Method::Post, [&svc](const QHttpServerRequest &req) {
        LEDGER_OR_REFUSE(ledger);
        const auto body = StandinService::body(req);
        if (!body)
            return StandinService::invalid(QStringLiteral("Los datos del gasto no son válidos."));
        const auto category = stringOf(*body, "category");
        if (!category || category->trimmed().isEmpty())
            return StandinService::invalid(QStringLiteral("Indica la categoría del gasto."));
        // Starts as an empty but present text, so leaving the description out is fine. Only a
        // value that isn't text empties the optional and is refused.
        std::optional<QString> description = QString();
        if (body->contains("description"))
            description = stringOf(*body, "description");
        if (!description)
            return StandinService::invalid(QStringLiteral("La descripción no es válida."));
        const auto cents = body->contains("amount") ? centsOf(body->at("amount")) : std::nullopt;
        if (!cents)
            return StandinService::invalid(QStringLiteral("Revisa el importe: por ejemplo, 12.50."));
        const auto spentOn = body->contains("spent_on") ? dayOf(body->at("spent_on")) : std::nullopt;
        if (!spentOn)
            return StandinService::invalid(QStringLiteral("La fecha del gasto no es válida (AAAA-MM-DD)."));
        LedgerStore &store = ledgers(svc);
        // Values in braces are evaluated from left to right, so the id takes its number before the
        // sequence does. The order must follow the fields of LedgerExpense.
        const LedgerExpense e { store.newId("e-"), category->trimmed(), description->trimmed(), *cents,
            *spentOn, store.seq() };
        ledger.expenses.push_back(e);
        return StandinService::json(present(e, 1), Status::Created);
    });

    server.route("/business/products", Method::Post, [&svc](const QHttpServerRequest &req) {
        LEDGER_OR_REFUSE(ledger);
        LedgerProduct p;
        if (const auto refusal = readProduct(StandinService::body(req), p))
            return StandinService::invalid(*refusal);
        // The id is given only once the body has been accepted, so a refusal uses up no number.
        p.id = ledgers(svc).newId("p-");
        ledger.products.push_back(p);
        return StandinService::json(present(p, 2), Status::Created);
    });

    server.route(
        "/business/products/<arg>", Method::Put, [&svc](const QString &id, const QHttpServerRequest &req) {
            LEDGER_OR_REFUSE(ledger);
            LedgerProduct *p = ledger.product(id);
            if (!p || p->archived)
                return notFound(QStringLiteral("Ese producto ya no está en tu catálogo."));
            // Edits a copy that carries over the id and the archived flag, so sales linked by id
            // still find the product and a refusal leaves the stored one intact.
            LedgerProduct edited = *p;
            if (const auto refusal = readProduct(StandinService::body(req), edited))
                return StandinService::invalid(*refusal);
            *p = edited;
            return StandinService::json(present(*p, 2));
        });

    server.route(
        "/business/products/<arg>", Method::Delete, [&svc](const QString &id, const QHttpServerRequest &req) {
            LEDGER_OR_REFUSE(ledger);
            LedgerProduct *p = ledger.product(id);
            // An archived product is treated as gone, so a second delete gets the not-found
            // answer.
            if (!p || p->archived)
                return notFound(QStringLiteral("Ese producto ya no está en tu catálogo."));
            p->archived = true; // its past sales keep their description and amount
            return StandinService::noContent();
        });

    server.route(
        "/business/sales/<arg>", Method::Delete, [&svc](const QString &id, const QHttpServerRequest &req) {
            LEDGER_OR_REFUSE(ledger);
            auto it = std::find_if(
                ledger.sales.begin(), ledger.sales.end(), [&](const LedgerSale &s) { return s.id == id; });
            if (it == ledger.sales.end())
                return notFound(QStringLiteral("Esa venta ya no existe."));
            // Must run before the erase, which invalidates the iterator it reads from. A sale
            // without a product has no units to return, and an archived product is still found and
            // updated.
            if (LedgerProduct *p = it->productId.isEmpty() ? nullptr : ledger.product(it->productId))
                p->stock += it->quantity; // the units come back to the shelf
            ledger.sales.erase(it);
            return StandinService::noContent();
        });

    server.route(
        "/business/expenses/<arg>", Method::Delete, [&svc](const QString &id, const QHttpServerRequest &req) {
            LEDGER_OR_REFUSE(ledger);
            // Searches only the caller's own ledger, so an id from another workspace is answered
            // as not found. Expenses touch no stock, so erasing the entry is all there is to do.
            auto it = std::find_if(ledger.expenses.begin(), ledger.expenses.end(),
                [&](const LedgerExpense &e) { return e.id == id; });
            if (it == ledger.expenses.end())
                return notFound(QStringLiteral("Ese gasto ya no existe."));
            ledger.expenses.erase(it);
            return StandinService::noContent();
        });
}

// Passes install to the registry under the area's name when this object is constructed.
const AreaRegistrar registrar("business", install);

} // namespace business_area

} // namespace kivo::standin
