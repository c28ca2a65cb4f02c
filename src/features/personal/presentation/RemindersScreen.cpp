/*
 * Shows the reminders of remindersProvider as rows and sends the user's changes to the API. Each
 * state goes through follow(), which has rowFor() make the row and adds the subtitle. Completing,
 * cancelling and adding each await their API call and then invalidate the provider; no row is
 * edited by hand, so a change shows once a new state comes through follow().
 */
#include "features/personal/presentation/RemindersScreen.h"

#include "core/async/Launch.h"
#include "core/async/Scheduler.h"
#include "core/widgets/DialogHost.h"
#include "features/personal/presentation/PersonalKit.h"
#include "features/personal/presentation/PersonalListPage.h"
#include "features/personal/presentation/ReminderDialog.h"
#include "features/reminders/data/RemindersApi.h"
#include "features/tasks/domain/TaskLabels.h"

#include <QPointer>
#include <QVBoxLayout>

namespace kivo {

RemindersScreen::RemindersScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , m_link(container)
    , m_page(new PersonalListPage({ QStringLiteral("Recordatorios"), QStringLiteral("Nuevo recordatorio"),
                                      QStringLiteral("No tienes recordatorios."), MascotExpression::alarm },
          nullptr, this))
{
    setObjectName(QStringLiteral("remindersScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
    connect(m_page, &PersonalListPage::addRequested, this, [this] {
        // self guards only the start; add() holds its own pointer for the time the dialog is open.
        launch([self = QPointer<RemindersScreen>(this)]() -> QCoro::Task<> {
            if (self)
                co_await self->add();
        });
    });
    connect(m_page, &PersonalListPage::retryRequested, this, [this] { m_link.container().invalidate(remindersProvider); });
    m_link.watch(remindersProvider, [this](const AsyncValue<std::vector<Reminder>> &s) { follow(s); });
    // Read once by hand so that the page has a state before the constructor ends.
    follow(m_link.read(remindersProvider));
}

void RemindersScreen::follow(const AsyncValue<std::vector<Reminder>> &state)
{
    // One now for every row of this build.
    const QDateTime now = Scheduler::current().now();
    // now is captured by reference, so this function may be called only while follow() runs.
    m_page->follow(state, [this, &now](const Reminder &r) {
        PersonalRow row = rowFor(r);
        row.subtitle = dueLabel(r.remindAt, now);
        // A daily reminder reads as its due label followed by " · cada día"; "none" or another
        // value adds nothing.
        if (r.repeat == QLatin1String("daily"))
            row.subtitle += QStringLiteral(" · cada día");
        else if (r.repeat == QLatin1String("weekly"))
            row.subtitle += QStringLiteral(" · cada semana");
        return row;
    });
}

// Leaves the subtitle empty: it depends on the time, which follow() reads once for all rows.
PersonalRow RemindersScreen::rowFor(const Reminder &reminder)
{
    ProviderContainer *c = &m_link.container();
    PersonalRow row;
    row.title = reminder.text;
    row.leadingButton = RowButton { QStringLiteral("check_circle_outline"), QStringLiteral("Marcar como hecho"), true,
        [this, c, id = reminder.id] {
            // The request holds the container and a copy of the id, not the reminder, so the rows
            // may be rebuilt while it waits. If complete() throws, invalidate() is not reached.
            launchGuarded(this, [c, id]() -> QCoro::Task<> {
                const auto api = c->read(remindersApiProvider);
                QCoro::Task<> sent = api->complete(id);
                co_await std::move(sent);
                c->invalidate(remindersProvider);
            });
        } };
    row.trailing = RowButton { QStringLiteral("delete_outline"), QStringLiteral("Cancelar recordatorio"), true,
        [this, c, id = reminder.id] {
            launchGuarded(this, [c, id]() -> QCoro::Task<> {
                const auto api = c->read(remindersApiProvider);
                QCoro::Task<> sent = api->cancel(id);
                co_await std::move(sent);
                c->invalidate(remindersProvider);
            });
        } };
    return row;
}

QCoro::Task<> RemindersScreen::add()
{
    QPointer<RemindersScreen> self(this);
    const std::optional<ReminderDraft> draft = co_await DialogHost::of(this)->showFor<ReminderDraft>(new ReminderDialog);
    // Nothing is sent when the screen is gone by the time the dialog ends, or when no draft came
    // back.
    if (!self || !draft)
        co_return;
    ProviderContainer *c = &m_link.container();
    QCoro::Task<> run = guarded(self.data(), [c, d = *draft]() -> QCoro::Task<> {
        const auto api = c->read(remindersApiProvider);
        QCoro::Task<> sent = api->create(d.draft.title, d.draft.moment, d.repeat);
        co_await std::move(sent);
        c->invalidate(remindersProvider);
    });
    co_await std::move(run);
}

} // namespace kivo
