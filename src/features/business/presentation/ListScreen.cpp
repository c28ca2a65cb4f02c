/*
 * Runs the dialogs and removes of a list screen as coroutines that may outlive it. Each holds a
 * QPointer to the screen and checks it after waiting, before touching members. A dialog accepted
 * with true, or a remove that succeeds, ends in refreshAll, which is how changes reach the list.
 */
#include "features/business/presentation/ListScreen.h"

#include "core/async/Launch.h"
#include "core/widgets/DialogHost.h"
#include "features/business/presentation/LedgerActions.h"

#include <QPointer>
#include <QVBoxLayout>

namespace kivo::ledger {

ListScreen::ListScreen(ProviderContainer &container, const QString &objectName, Page::Texts texts, QWidget *parent)
    : QWidget(parent), m_link(container)
{
    setObjectName(objectName);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_page = new Page(std::move(texts), this);
    column->addWidget(m_page);
}

void ListScreen::openDialog(DialogMaker make)
{
    if (m_dialogOpen)
        return;
    // Set before the coroutine starts, so a second tap while the dialog is still being made is
    // ignored.
    m_dialogOpen = true;
    QPointer<ListScreen> self(this);
    ProviderContainer *container = &m_link.container();
    launch([self, container, make = std::move(make)]() -> QCoro::Task<> {
        QCoro::Task<QWidget *> making = make(*container);
        QWidget *dialog = co_await std::move(making);
        if (!self) {
            // Nobody has taken the dialog yet, so it is freed here; deleting nullptr does nothing.
            delete dialog;
            co_return;
        }
        const QVariant result = co_await DialogHost::of(self)->show(dialog);
        if (!self)
            co_return;
        self->m_dialogOpen = false;
        if (result.isValid() && result.toBool())
            refreshAll(self->m_link.container());
    });
}

void ListScreen::removeRecord(const QString &id, Removal removal)
{
    if (m_removing.contains(id))
        return;
    // Marked before redraw, which rebuilds the rows and reads isRemoving for their busy flag.
    m_removing.insert(id);
    redraw();
    auto api = m_link.read(businessApiProvider);
    QPointer<ListScreen> self(this);
    guarded(this, [self, api, id, removal = std::move(removal)]() -> QCoro::Task<> {
        // Held until the id is cleared, so a failed remove frees its bin too, then rethrown for
        // guarded to receive.
        std::exception_ptr failure;
        try {
            QCoro::Task<> call = removal(*api, id);
            co_await std::move(call);
        } catch (...) {
            failure = std::current_exception();
        }
        if (self) {
            self->m_removing.remove(id);
            self->redraw();
            if (!failure)
                refreshAll(self->m_link.container());
        }
        if (failure)
            std::rethrow_exception(failure);
    });
}

} // namespace kivo::ledger
