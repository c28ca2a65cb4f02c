#pragma once

#include "core/kit/ContainerLink.h"
#include "features/business/domain/Sale.h"

#include <QSet>
#include <QWidget>

namespace kivo {

namespace ledger {
class Page;
}

// "Ventas": the month's sales, newest as the service orders them; "Registrar venta" opens the sale
// dialog with the catalogue to choose from.
class SalesScreen : public QWidget
{
    Q_OBJECT
public:
    explicit SalesScreen(ProviderContainer &container, QWidget *parent = nullptr);

    ledger::Page *page() const { return m_page; }

private:
    void follow(const AsyncValue<std::vector<Sale>> &state);
    void add();
    void remove(QString id);

    ContainerLink m_link;
    ledger::Page *m_page;
    AsyncValue<std::vector<Sale>> m_state = AsyncValue<std::vector<Sale>>::loading();
    QSet<QString> m_removing;
    bool m_adding = false;
};

} // namespace kivo
