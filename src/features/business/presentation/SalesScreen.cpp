#include "features/business/presentation/SalesScreen.h"

#include "core/async/Launch.h"
#include "core/widgets/DialogHost.h"
#include "features/business/data/BusinessProviders.h"
#include "features/business/domain/Money.h"
#include "features/business/presentation/LedgerActions.h"
#include "features/business/presentation/Page.h"
#include "features/business/presentation/SaleDialog.h"

#include <QPointer>
#include <QVBoxLayout>

namespace kivo {

SalesScreen::SalesScreen(ProviderContainer &container, QWidget *parent) : QWidget(parent), m_link(container)
{
    setObjectName(QStringLiteral("SalesScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_page = new ledger::Page({ QStringLiteral("Ventas"), QStringLiteral("Registradas este mes."),
                                  QStringLiteral("Registrar venta"), MascotExpression::sales,
                                  QStringLiteral("No hay ventas registradas este mes.") },
        this);
    column->addWidget(m_page);
    connect(m_page, &ledger::Page::addRequested, this, &SalesScreen::add);
    connect(m_page, &ledger::Page::retryRequested, this, [this] { m_link.container().invalidate(salesProvider); });
    m_link.watch(salesProvider, [this](const AsyncValue<std::vector<Sale>> &s) { follow(s); });
    follow(m_link.read(salesProvider));
}

void SalesScreen::follow(const AsyncValue<std::vector<Sale>> &state)
{
    m_state = state;
    m_page->showState(state, [this](const Sale &s) {
        ledger::Row row;
        row.title = s.description;
        row.subtitle = ledger::day(s.soldOn) + QStringLiteral(" · ") + QString::number(s.quantity)
            + QStringLiteral(" u.");
        row.amount = formatMoney(s.amount);
        row.removeTooltip = QStringLiteral("Eliminar venta");
        row.busy = m_removing.contains(s.id);
        row.onRemove = [this, id = s.id] { remove(id); };
        return row;
    });
}

void SalesScreen::add()
{
    if (m_adding)
        return;
    m_adding = true;
    QPointer<SalesScreen> self(this);
    ProviderContainer *container = &m_link.container();
    launch([self, container]() -> QCoro::Task<> {
        const auto products = co_await ledger::settled(*container, productsProvider);
        if (!self)
            co_return;
        // A catalogue that failed to load counts as empty: the sale is typed in by hand.
        std::vector<Product> list = products.hasValue() ? products.value() : std::vector<Product>();
        const QVariant result
            = co_await DialogHost::of(self)->show(new ledger::SaleDialog(*container, std::move(list)));
        if (!self)
            co_return;
        self->m_adding = false;
        if (result.isValid() && result.toBool())
            ledger::refreshAll(self->m_link.container());
    });
}

void SalesScreen::remove(QString id)
{
    if (m_removing.contains(id))
        return;
    m_removing.insert(id);
    follow(m_state);
    auto api = m_link.read(businessApiProvider);
    QPointer<SalesScreen> self(this);
    ledger::guarded(this, [self, api, id]() -> QCoro::Task<> {
        std::exception_ptr failure;
        try {
            co_await api->deleteSale(id);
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
