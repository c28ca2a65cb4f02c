#pragma once

#include "StandinService.h"

#include <QDate>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace kivo::standin {

// The small-business ledgers of the stand-in, one per workspace (a company, or a personal space),
// seeded once with Spanish samples dated in the current month. Amounts are held in cents.
struct LedgerProduct
{
    QString id;
    QString name;
    qint64 priceCents = 0;
    qint64 stock = 0;
    qint64 threshold = 0; // 0: no warning
    bool archived = false;

    bool lowStock() const { return threshold > 0 && stock <= threshold; }
};

struct LedgerSale
{
    QString id;
    QString description;
    qint64 quantity = 1;
    qint64 cents = 0;
    QDate soldOn;
    QString productId; // empty for a sale without a product
    int seq = 0; // order of recording
};

struct LedgerExpense
{
    QString id;
    QString category;
    QString description;
    qint64 cents = 0;
    QDate spentOn;
    int seq = 0;
};

struct Ledger
{
    std::vector<LedgerProduct> products;
    std::vector<LedgerSale> sales;
    std::vector<LedgerExpense> expenses;

    LedgerProduct *product(const QString &id);
};

struct LedgerStore
{
    std::map<QString, Ledger> ledgers; // by workspace
    int next = 5000;

    QString newId(const char *prefix) { return QString::fromLatin1(prefix) + QString::number(++next); }
    int seq() { return ++next; }
};

// The store, seeded on first use.
LedgerStore &ledgers(StandinService &svc);
// The ledger of the account's workspace: the company's, or the personal space's own.
Ledger &ledgerOf(StandinService &svc, const SampleAccount &account);

// Whether the day lies in the current month of the stand-in's clock.
bool inThisMonth(const QDate &day);

} // namespace kivo::standin
