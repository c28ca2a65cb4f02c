/*
 * Keeps the ledgers in memory, one for each workspace, and fills two of them with sample data the
 * first time the store is asked for. Requests reach a ledger through ledgerOf, which goes through
 * ledgers and so triggers the seeding before it picks the entry by workspace key. Seeding adds the
 * products first, because each product sale looks up its name and price in the same ledger. Ids
 * and sequence numbers share the store's counter, so the order of the seeding calls is also the
 * order of recording.
 */
#include "LedgerStore.h"

#include <algorithm>

namespace kivo::standin {

namespace {

// A day of the current month, never after today, so the samples are always "this month".
QDate day(int n)
{
    // Clamps to today: on the 9th, day(14) gives the 9th and day(5) the 5th. Early in the month
    // many samples therefore share one date.
    const QDate today = QDate::currentDate();
    return QDate(today.year(), today.month(), std::min(n, today.day()));
}

// A personal space is keyed by account, a company by its name, so colleagues share one ledger. The
// prefixes keep an account id from ever matching a company name. The test for a missing company
// comes before the dereference.
QString workspaceKey(const SampleAccount &a)
{
    if (a.space == QLatin1String("personal") || !a.companyName)
        return QStringLiteral("personal:") + a.id;
    return QStringLiteral("company:") + *a.companyName;
}

struct Seeder
{
    LedgerStore &store;
    Ledger &ledger;

    void product(const char *id, const char *name, qint64 cents, qint64 stock, qint64 threshold)
    {
        ledger.products.push_back(
            { QString::fromLatin1(id), QString::fromUtf8(name), cents, stock, threshold });
    }
    // A sale of a product; without an amount it is the price times the quantity.
    void sold(int on, const char *productId, qint64 quantity, std::optional<qint64> cents = std::nullopt)
    {
        // The product must already be in the ledger, as the pointer is used without a check. The
        // stock is not reduced, so the seeded figures are what remains after these sales.
        const LedgerProduct *p = ledger.product(QString::fromLatin1(productId));
        ledger.sales.push_back({ store.newId("s-"), p->name, quantity,
            cents.value_or(p->priceCents * quantity), day(on), p->id, store.seq() });
    }
    void soldOther(int on, const char *description, qint64 quantity, qint64 cents)
    {
        ledger.sales.push_back({ store.newId("s-"), QString::fromUtf8(description), quantity, cents, day(on),
            QString(), store.seq() });
    }
    void spent(int on, const char *category, const char *description, qint64 cents)
    {
        ledger.expenses.push_back({ store.newId("e-"), QString::fromUtf8(category),
            QString::fromUtf8(description), cents, day(on), store.seq() });
    }
};

void seedHomeBakery(LedgerStore &store, Ledger &ledger)
{
    // Products go in before the sales that name them.
    Seeder s { store, ledger };
    s.product("p-e1", "Tarta de queso", 1850, 6, 3);
    s.product("p-e2", "Galletas de avena", 600, 24, 10);
    s.product("p-e3", "Bizcocho de limón", 1200, 2, 4); // low on stock
    s.product("p-e4", "Brownie de chocolate", 350, 15, 0);
    s.product("p-e5", "Pan de masa madre", 480, 8, 5);
    s.product("p-e6", "Caja de alfajores", 950, 12, 4);

    s.sold(1, "p-e1", 2);
    s.sold(2, "p-e2", 3);
    s.soldOther(3, "Tarta de cumpleaños por encargo", 1, 4500);
    s.sold(5, "p-e4", 6, 1950); // six for the price of a small discount
    s.sold(7, "p-e1", 2);
    s.sold(8, "p-e3", 1);
    s.sold(10, "p-e5", 4);
    s.sold(12, "p-e2", 2);
    s.sold(13, "p-e6", 1);
    s.soldOther(14, "Mesa dulce para una boda", 1, 18000);
    s.soldOther(15, "Caja de regalo variada", 1, 2850);
    s.sold(18, "p-e1", 1);

    s.spent(1, "insumos", "Harina, mantequilla y huevos", 6430);
    s.spent(2, "renta", "Parte del alquiler de la cocina", 15000);
    s.spent(4, "insumos", "Queso crema y limones", 2280);
    s.spent(6, "transporte", "", 950);
    s.spent(9, "servicios", "Gas y luz", 3875);
}

void seedShop(LedgerStore &store, Ledger &ledger)
{
    Seeder s { store, ledger };
    s.product("p-t1", "Barra de pan", 120, 80, 30);
    s.product("p-t2", "Croissant de mantequilla", 150, 40, 15);
    s.product("p-t3", "Empanada gallega", 1400, 5, 6); // low on stock
    s.product("p-t4", "Roscón pequeño", 1650, 10, 0);
    s.product("p-t5", "Magdalenas (6 u.)", 420, 2, 8); // low on stock
    s.product("p-t6", "Café para llevar", 160, 200, 50);

    s.spent(1, "renta", "Alquiler del local", 95000);
    s.spent(2, "insumos", "Harina de fuerza, 10 sacos", 18500);
    s.spent(5, "servicios", "Luz del horno", 21040);
    s.spent(8, "transporte", "Reparto a domicilio", 6000);
    s.spent(10, "insumos", "", 4235);

    // The counter's daily sales, then the larger orders.
    const int today = QDate::currentDate().day();
    // Runs only up to today, so no day is clamped or doubled. On day 6 it records 40 + 42 % 25 =
    // 57 of p-t1, 15 + 6 = 21 of p-t2 and, as 6 is a multiple of 3, 20 + 6 = 26 of p-t6.
    for (int d = 1; d <= today; ++d) {
        s.sold(d, "p-t1", 40 + (d * 7) % 25);
        s.sold(d, "p-t2", 15 + d % 10);
        if (d % 3 == 0)
            s.sold(d, "p-t6", 20 + d % 12);
    }
    // Recorded after the daily sales, so they have higher sequence numbers and are listed before
    // them on the same day.
    s.sold(2, "p-t3", 2);
    s.soldOther(3, "Catering para una oficina", 1, 12000);
    s.sold(4, "p-t5", 6, 2400);
    s.sold(9, "p-t4", 2);
    s.soldOther(11, "Tarta de aniversario por encargo", 1, 3850);
}

} // namespace

// Finds archived products too, so callers that offer the catalogue must test the flag. The pointer
// leads into the vector and is invalid once a product is added.
LedgerProduct *Ledger::product(const QString &id)
{
    for (LedgerProduct &p : products)
        if (p.id == id)
            return &p;
    return nullptr;
}

LedgerStore &ledgers(StandinService &svc)
{
    static LedgerStore store;
    static bool seeded = false;
    if (!seeded) {
        // Set before the accounts are looked up, so seeding is tried once only; an account not
        // found then is skipped for good.
        seeded = true;
        if (const SampleAccount *elena = svc.accountById(QStringLiteral("u-elena")))
            seedHomeBakery(store, store.ledgers[workspaceKey(*elena)]);
        if (const SampleAccount *ana = svc.accountById(QStringLiteral("u-ana")))
            seedShop(store, store.ledgers[workspaceKey(*ana)]);
    }
    return store;
}

Ledger &ledgerOf(StandinService &svc, const SampleAccount &account)
{
    // operator[] creates an empty ledger for a workspace seen for the first time. The reference
    // remains valid as others are added, since a std::map doesn't move its entries.
    return ledgers(svc).ledgers[workspaceKey(account)];
}

bool inThisMonth(const QDate &d)
{
    const QDate today = QDate::currentDate();
    // The year is compared too, so the same month of last year doesn't count. A later day of this
    // month does.
    return d.year() == today.year() && d.month() == today.month();
}

} // namespace kivo::standin
