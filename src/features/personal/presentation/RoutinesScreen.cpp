/*
 * Shows the user's routines in a list page and turns its signals into requests. The state of
 * routinesProvider flows through follow() to the page, which gets each row from rowFor(). Adding
 * and deleting do not edit the list themselves: they send the request, then invalidate the
 * provider, and the new state comes back by the same path.
 */
#include "features/personal/presentation/RoutinesScreen.h"

#include "core/async/Launch.h"
#include "core/widgets/DialogHost.h"
#include "features/personal/data/PersonalApi.h"
#include "features/personal/presentation/PersonalKit.h"
#include "features/personal/presentation/PersonalListPage.h"
#include "features/personal/presentation/RoutineDialog.h"

#include <QPointer>
#include <QVBoxLayout>

namespace kivo {

RoutinesScreen::RoutinesScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , m_link(container)
    , m_page(new PersonalListPage({ QStringLiteral("Rutinas"), QStringLiteral("Nueva rutina"),
                                      QStringLiteral("Aún no tienes rutinas."), MascotExpression::routine },
          nullptr, this))
{
    setObjectName(QStringLiteral("routinesScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
    connect(m_page, &PersonalListPage::addRequested, this, [this] {
        launch([self = QPointer<RoutinesScreen>(this)]() -> QCoro::Task<> {
            if (self)
                co_await self->add();
        });
    });
    connect(m_page, &PersonalListPage::retryRequested, this, [this] { m_link.container().invalidate(routinesProvider); });
    m_link.watch(routinesProvider, [this](const AsyncValue<std::vector<Routine>> &s) { follow(s); });
    // Draws the state as it is now; the watch above serves the later changes.
    follow(m_link.read(routinesProvider));
}

void RoutinesScreen::follow(const AsyncValue<std::vector<Routine>> &state)
{
    m_page->follow(state, [this](const Routine &r) { return rowFor(r); });
}

PersonalRow RoutinesScreen::rowFor(const Routine &routine)
{
    // The coroutine below captures this pointer and not the screen, so it touches no member after
    // its await. The container must outlive the request.
    ProviderContainer *c = &m_link.container();
    PersonalRow row;
    row.title = routine.name;
    row.subtitle = routine.schedule();
    row.leadingIcon = QStringLiteral("repeat");
    // The id is copied into the handler because the routine is only a reference, and the click
    // comes long after this method has returned.
    row.trailing = RowButton { QStringLiteral("delete_outline"), QStringLiteral("Borrar rutina"), true,
        [this, c, id = routine.id] {
            launchGuarded(this, [c, id]() -> QCoro::Task<> {
                const auto api = c->read(personalApiProvider);
                QCoro::Task<> sent = api->deleteRoutine(id);
                co_await std::move(sent);
                // Reached only if the request did not throw, so a failed deletion leaves the
                // provider as it was.
                c->invalidate(routinesProvider);
            });
        } };
    return row;
}

QCoro::Task<> RoutinesScreen::add()
{
    QPointer<RoutinesScreen> self(this);
    const std::optional<RoutineDraft> draft = co_await DialogHost::of(this)->showFor<RoutineDraft>(new RoutineDialog);
    // The screen may be gone by the time the dialog closes; a dialog closed without a draft sends
    // nothing.
    if (!self || !draft)
        co_return;
    ProviderContainer *c = &m_link.container();
    // The draft is copied into the lambda, so the request does not depend on this method's locals.
    QCoro::Task<> run = guarded(self.data(), [c, d = *draft]() -> QCoro::Task<> {
        const auto api = c->read(personalApiProvider);
        QCoro::Task<> sent = api->createRoutine(d.name, d.days, d.time);
        co_await std::move(sent);
        c->invalidate(routinesProvider);
    });
    co_await std::move(run);
}

} // namespace kivo
