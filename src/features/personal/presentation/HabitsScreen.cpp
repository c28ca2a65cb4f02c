/*
 * Shows the habits on a list page and lets the user check one for today, pause it or resume it.
 * States travel from the provider through follow() to rowFor(); actions travel back as requests
 * that end by invalidating habitsProvider. A row keeps the values it was built with until the next
 * state replaces it.
 */
#include "features/personal/presentation/HabitsScreen.h"

#include "core/async/Launch.h"
#include "core/widgets/DialogHost.h"
#include "features/personal/data/PersonalApi.h"
#include "features/personal/presentation/HabitDialog.h"
#include "features/personal/presentation/PersonalKit.h"
#include "features/personal/presentation/PersonalListPage.h"

#include <QPointer>
#include <QVBoxLayout>

namespace kivo {

HabitsScreen::HabitsScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , m_link(container)
    , m_page(new PersonalListPage({ QStringLiteral("Hábitos"), QStringLiteral("Nuevo hábito"),
                                      QStringLiteral("Aún no tienes hábitos."), MascotExpression::routine },
          nullptr, this))
{
    setObjectName(QStringLiteral("habitsScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
    connect(m_page, &PersonalListPage::addRequested, this, [this] {
        // The coroutine holds a guarded pointer, so a screen destroyed before it runs is skipped.
        launch([self = QPointer<HabitsScreen>(this)]() -> QCoro::Task<> {
            if (self)
                co_await self->add();
        });
    });
    connect(m_page, &PersonalListPage::retryRequested, this, [this] { m_link.container().invalidate(habitsProvider); });
    m_link.watch(habitsProvider, [this](const AsyncValue<std::vector<Habit>> &s) { follow(s); });
    // Fills the page from the current state, as the watch is there for the changes that follow.
    follow(m_link.read(habitsProvider));
}

void HabitsScreen::follow(const AsyncValue<std::vector<Habit>> &state)
{
    m_page->follow(state, [this](const Habit &h) { return rowFor(h); });
}

PersonalRow HabitsScreen::rowFor(const Habit &habit)
{
    ProviderContainer *c = &m_link.container();
    PersonalRow row;
    row.title = habit.name;
    // A paused weekly habit reads as its frequency label followed by " · En pausa"; an active one
    // has the label alone.
    row.subtitle = habit.frequencyLabel() + (habit.active ? QString() : QStringLiteral(" · En pausa"));
    // Checking needs a habit that is active and not yet done today. A paused habit therefore keeps
    // the empty circle but its button is disabled, and one done today shows the filled check, also
    // disabled.
    row.leadingButton = RowButton { habit.doneToday ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"),
        habit.doneToday ? QStringLiteral("Hecho hoy") : QStringLiteral("Marcar como hecho hoy"),
        !habit.doneToday && habit.active, [this, c, id = habit.id] {
            launchGuarded(this, [c, id]() -> QCoro::Task<> {
                const auto api = c->read(personalApiProvider);
                QCoro::Task<> sent = api->checkHabit(id);
                co_await std::move(sent);
                c->invalidate(habitsProvider);
            });
        } };
    row.leadingButton->finished = habit.doneToday;
    // Icon and hint name the action to come, not the present state: an active habit shows pause.
    row.trailing = RowButton { habit.active ? QStringLiteral("pause") : QStringLiteral("play_arrow"),
        habit.active ? QStringLiteral("Pausar hábito") : QStringLiteral("Reactivar hábito"), true,
        [this, c, id = habit.id, active = habit.active] {
            launchGuarded(this, [c, id, active]() -> QCoro::Task<> {
                const auto api = c->read(personalApiProvider);
                QCoro::Task<> sent = api->setHabitActive(id, !active);
                co_await std::move(sent);
                c->invalidate(habitsProvider);
            });
        } };
    return row;
}

QCoro::Task<> HabitsScreen::add()
{
    QPointer<HabitsScreen> self(this);
    const std::optional<HabitDraft> draft = co_await DialogHost::of(this)->showFor<HabitDraft>(new HabitDialog);
    // No request is sent without a draft, and the screen is not touched if it went away during the
    // wait.
    if (!self || !draft)
        co_return;
    ProviderContainer *c = &m_link.container();
    QCoro::Task<> run = guarded(self.data(), [c, d = *draft]() -> QCoro::Task<> {
        const auto api = c->read(personalApiProvider);
        QCoro::Task<> sent = api->createHabit(d.name, d.frequency);
        co_await std::move(sent);
        // Runs after the habit has been created, so the reloaded list can include it.
        c->invalidate(habitsProvider);
    });
    co_await std::move(run);
}

} // namespace kivo
