#pragma once

#include "features/business/domain/BusinessSummary.h"
#include "features/business/domain/Expense.h"
#include "features/business/domain/Product.h"
#include "features/business/domain/Sale.h"
#include "features/session/data/BearerApi.h"

#include <QDateTime>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace kivo {

// The client of "/business", the small-business ledger. Every operation reads the stored token
// first; without one it fails with "not_authenticated" and sends nothing. Request failures arrive as
// the client's ApiFailure, unchanged; answers are read strictly (ReadError on any fault). Amounts go
// out as two-decimal text, days as the local calendar date of the moment given.
class BusinessApi : public BearerApi
{
public:
    using BearerApi::BearerApi;

    QCoro::Task<BusinessSummary> summary() const;
    QCoro::Task<std::vector<Sale>> sales() const;
    QCoro::Task<std::vector<Expense>> expenses() const;
    QCoro::Task<std::vector<Product>> products() const;

    // Without an amount the service takes the product's price times the quantity; the description
    // is sent only when it is not empty, the product only when one is given.
    QCoro::Task<> addSale(std::optional<double> amount, QString description, std::optional<QString> productId,
        qint64 quantity, QDateTime day) const;
    // The description is sent also when it is empty.
    QCoro::Task<> addExpense(QString category, QString description, QDateTime day, double amount) const;
    // A new product (no id) is created with POST, an existing one replaced with PUT.
    QCoro::Task<> saveProduct(std::optional<QString> productId, QString name, double unitPrice, qint64 stock,
        qint64 lowStockThreshold) const;
    QCoro::Task<> deleteSale(QString saleId) const;
    QCoro::Task<> deleteExpense(QString expenseId) const;
    QCoro::Task<> archiveProduct(QString productId) const;
};

} // namespace kivo
