#include "features/business/presentation/ExpensesScreen.h"

#include "core/async/Launch.h"
#include "core/widgets/DialogHost.h"
#include "features/business/data/BusinessProviders.h"
#include "features/business/domain/Money.h"
#include "features/business/presentation/ExpenseDialog.h"
#include "features/business/presentation/LedgerActions.h"
#include "features/business/presentation/Page.h"

#include <QPointer>
#include <QVBoxLayout>

namespace kivo {

ExpensesScreen::ExpensesScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), m_link(container)
{
    setObjectName(QStringLiteral("ExpensesScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_page = new ledger::Page({ QStringLiteral("Gastos"), QStringLiteral("Registrados este mes."),
                                  QStringLiteral("Registrar gasto"), MascotExpression::report,
                                  QStringLiteral("No hay gastos registrados este mes.") },
        this);
    column->addWidget(m_page);
    connect(m_page, &ledger::Page::addRequested, this, &ExpensesScreen::add);
    connect(m_page, &ledger::Page::retryRequested, this,
        [this] { m_link.container().invalidate(expensesProvider); });
    m_link.watch(expensesProvider, [this](const AsyncValue<std::vector<Expense>> &s) { follow(s); });
    follow(m_link.read(expensesProvider));
}

void ExpensesScreen::follow(const AsyncValue<std::vector<Expense>> &state)
{
    m_state = state;
    m_page->showState(state, [this](const Expense &e) {
        ledger::Row row;
        row.title = e.category;
        row.subtitle = ledger::day(e.spentOn);
        if (!e.description.isEmpty())
            row.subtitle += QStringLiteral(" · ") + e.description;
        row.amount = formatMoney(e.amount);
        row.removeTooltip = QStringLiteral("Eliminar gasto");
        row.busy = m_removing.contains(e.id);
        row.onRemove = [this, id = e.id] { remove(id); };
        return row;
    });
}

void ExpensesScreen::add()
{
    if (m_adding)
        return;
    m_adding = true;
    QPointer<ExpensesScreen> self(this);
    ProviderContainer *container = &m_link.container();
    launch([self, container]() -> QCoro::Task<> {
        const QVariant result = co_await DialogHost::of(self)->show(new ledger::ExpenseDialog(*container));
        if (!self)
            co_return;
        self->m_adding = false;
        if (result.isValid() && result.toBool())
            ledger::refreshAll(self->m_link.container());
    });
}

void ExpensesScreen::remove(QString id)
{
    if (m_removing.contains(id))
        return;
    m_removing.insert(id);
    follow(m_state);
    auto api = m_link.read(businessApiProvider);
    QPointer<ExpensesScreen> self(this);
    ledger::guarded(this, [self, api, id]() -> QCoro::Task<> {
        std::exception_ptr failure;
        try {
            co_await api->deleteExpense(id);
        } catch (...) {
            failure = std::current_exception();
        }
        if (self) {
            self->m_removing.remove(id);
            self->follow(self->m_state);
            if (!failure)
                ledger::refreshAll(self->m_link.container());
        }
        if (failure)
            std::rethrow_exception(failure);
    });
}

} // namespace kivo
