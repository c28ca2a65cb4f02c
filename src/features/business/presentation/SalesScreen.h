#pragma once

#include "features/business/domain/Sale.h"
#include "features/business/presentation/ListScreen.h"

namespace kivo {

// "Ventas": the month's sales, newest as the service orders them; "Registrar venta" opens the sale
// dialog with the catalogue to choose from.
class SalesScreen : public ledger::RecordScreen<Sale>
{
    Q_OBJECT
public:
    explicit SalesScreen(ProviderContainer &container, QWidget *parent = nullptr);

private:
    ledger::Row rowOf(const Sale &s) override;
    void add();
};

} // namespace kivo
