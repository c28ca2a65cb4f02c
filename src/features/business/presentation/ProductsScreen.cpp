#include "features/business/presentation/ProductsScreen.h"

#include "core/async/Launch.h"
#include "core/widgets/DialogHost.h"
#include "features/business/data/BusinessProviders.h"
#include "features/business/domain/Money.h"
#include "features/business/presentation/LedgerActions.h"
#include "features/business/presentation/Page.h"
#include "features/business/presentation/ProductDialog.h"

#include <QPointer>
#include <QVBoxLayout>

namespace kivo {

ProductsScreen::ProductsScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), m_link(container)
{
    setObjectName(QStringLiteral("ProductsScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_page = new ledger::Page({ QStringLiteral("Productos e inventario"),
                                  QStringLiteral("Toca un producto para editarlo."),
                                  QStringLiteral("Nuevo producto"), MascotExpression::document,
                                  QStringLiteral("Aún no tienes productos. Añade el primero para llevar tu stock.") },
        this);
    column->addWidget(m_page);
    connect(m_page, &ledger::Page::addRequested, this, [this] { edit(std::nullopt); });
    connect(m_page, &ledger::Page::retryRequested, this,
        [this] { m_link.container().invalidate(productsProvider); });
    m_link.watch(productsProvider, [this](const AsyncValue<std::vector<Product>> &s) { follow(s); });
    follow(m_link.read(productsProvider));
}

void ProductsScreen::follow(const AsyncValue<std::vector<Product>> &state)
{
    m_state = state;
    m_page->showState(state, [this](const Product &p) {
        ledger::Row row;
        row.title = p.name;
        row.subtitle = (p.lowStock ? QStringLiteral("Stock bajo: quedan ") : QStringLiteral("Stock: "))
            + QString::number(p.stock);
        row.warn = p.lowStock;
        row.amount = formatMoney(p.unitPrice);
        row.removeTooltip = QStringLiteral("Archivar producto");
        row.busy = m_removing.contains(p.id);
        row.onRemove = [this, id = p.id] { archive(id); };
        row.onTap = [this, p] { edit(p); };
        return row;
    });
}

void ProductsScreen::edit(std::optional<Product> product)
{
    if (m_editing)
        return;
    m_editing = true;
    QPointer<ProductsScreen> self(this);
    ProviderContainer *container = &m_link.container();
    launch([self, container, product = std::move(product)]() -> QCoro::Task<> {
        const QVariant result
            = co_await DialogHost::of(self)->show(new ledger::ProductDialog(*container, product));
        if (!self)
            co_return;
        self->m_editing = false;
        if (result.isValid() && result.toBool())
            ledger::refreshAll(self->m_link.container());
    });
}

void ProductsScreen::archive(QString id)
{
    if (m_removing.contains(id))
        return;
    m_removing.insert(id);
    follow(m_state);
    auto api = m_link.read(businessApiProvider);
    QPointer<ProductsScreen> self(this);
    ledger::guarded(this, [self, api, id]() -> QCoro::Task<> {
        std::exception_ptr failure;
        try {
            co_await api->archiveProduct(id);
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
