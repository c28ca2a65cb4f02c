#pragma once

#include "core/kit/ContainerLink.h"
#include "features/business/domain/Expense.h"

#include <QSet>
#include <QWidget>

namespace kivo {

namespace ledger {
class Page;
}

// "Gastos": the month's expenses; "Registrar gasto" opens the expense dialog.
class ExpensesScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ExpensesScreen(ProviderContainer &container, QWidget *parent = nullptr);

    ledger::Page *page() const { return m_page; }

private:
    void follow(const AsyncValue<std::vector<Expense>> &state);
    void add();
    void remove(QString id);

    ContainerLink m_link;
    ledger::Page *m_page;
    AsyncValue<std::vector<Expense>> m_state = AsyncValue<std::vector<Expense>>::loading();
    QSet<QString> m_removing;
    bool m_adding = false;
};

} // namespace kivo
