/*
 * Shows the user's events on a list page and, in calendar mode, as marks on a month grid together
 * with the reminders. A change in either provider leads to rebuild(), which reads both again,
 * refreshes the marks and hands the page its rows through rowFor(). Adding and deleting never edit
 * the shown list: they send a request and then invalidate eventsProvider, so the new list arrives
 * through the same watch.
 */
#include "features/personal/presentation/CalendarScreen.h"

#include "core/async/Launch.h"
#include "core/async/Scheduler.h"
#include "core/widgets/DialogHost.h"
#include "features/calendar/MonthCalendar.h"
#include "features/personal/data/PersonalApi.h"
#include "features/personal/presentation/EventDialog.h"
#include "features/personal/presentation/PersonalKit.h"
#include "features/personal/presentation/PersonalListPage.h"
#include "features/reminders/data/RemindersApi.h"
#include "features/tasks/domain/TaskLabels.h"

#include <QPointer>
#include <QVBoxLayout>

namespace kivo {

namespace {

PersonalPageTexts textsFor(bool study)
{
    if (study)
        return { QStringLiteral("Estudio"), QStringLiteral("Nueva sesión"), QStringLiteral("No tienes sesiones de estudio."),
            MascotExpression::studying };
    return { QStringLiteral("Calendario"), QStringLiteral("Nuevo evento"), QStringLiteral("No tienes eventos próximos."),
        MascotExpression::calendar };
}

QString iconOf(const CalendarEvent &event)
{
    return event.isStudy() ? QStringLiteral("school") : QStringLiteral("event");
}

} // namespace

// Members are initialised in the order of their declaration, so m_calendar already holds the grid,
// or nullptr for the study page, when it is passed to m_page. Moving m_page above it in the header
// would hand over an unset pointer.
CalendarScreen::CalendarScreen(ProviderContainer &container, bool study, QWidget *parent)
    : QWidget(parent)
    , m_link(container)
    , m_study(study)
    , m_calendar(study ? nullptr : new MonthCalendar)
    , m_page(new PersonalListPage(textsFor(study), m_calendar, this))
{
    setObjectName(study ? QStringLiteral("studyScreen") : QStringLiteral("calendarScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
    connect(m_page, &PersonalListPage::addRequested, this, [this] {
        // The QPointer turns null if the screen is destroyed, so add() is not called on a dead
        // object.
        launch([self = QPointer<CalendarScreen>(this)]() -> QCoro::Task<> {
            if (self)
                co_await self->add();
        });
    });
    connect(m_page, &PersonalListPage::retryRequested, this, [this] { m_link.container().invalidate(eventsProvider); });
    // The state passed in is ignored, because rebuild() needs both lists whichever of the two
    // changed.
    m_link.watch(eventsProvider, [this](const AsyncValue<std::vector<CalendarEvent>> &) { rebuild(); });
    m_link.watch(remindersProvider, [this](const AsyncValue<std::vector<Reminder>> &) { rebuild(); });
    rebuild();
}

void CalendarScreen::rebuild()
{
    const AsyncValue<std::vector<CalendarEvent>> events = m_link.read(eventsProvider);
    const AsyncValue<std::vector<Reminder>> reminders = m_link.read(remindersProvider);
    // Only a settled list replaces the kept one. While a reload runs or after it fails, the former
    // list stays, and an optional still empty means that nothing has loaded yet.
    if (events.hasValue() && !events.isLoading() && !events.hasError())
        m_lastEvents = events.value();
    if (reminders.hasValue() && !reminders.isLoading() && !reminders.hasError())
        m_lastReminders = reminders.value();
    // One now for every row of this build.
    const QDateTime now = Scheduler::current().now();

    if (m_calendar) {
        std::vector<CalendarMark> marks;
        if (m_lastEvents)
            for (const CalendarEvent &e : *m_lastEvents)
                marks.push_back({ e.startsAt, e.title, iconOf(e) });
        // The reminder's moment is converted to local time so that it falls on the user's own day:
        // 23:30 UTC on the 4th becomes 01:30 on the 5th at UTC+2.
        if (m_lastReminders)
            for (const Reminder &r : *m_lastReminders)
                marks.push_back({ r.remindAt.toLocalTime(), r.text, QStringLiteral("notifications") });
        m_calendar->setMarks(std::move(marks));
    }

    const auto toRow = [this, &now](const CalendarEvent &e) { return rowFor(e, now); };
    // Only a settled list is filtered, and the result is wrapped as data again: two events and one
    // session give one row, and no session at all gives an empty list, not a loading state. Other
    // states are passed on unchanged.
    if (m_study && !events.isLoading() && !events.hasError() && events.hasValue()) {
        std::vector<CalendarEvent> sessions;
        for (const CalendarEvent &e : events.value())
            if (e.isStudy())
                sessions.push_back(e);
        m_page->follow(AsyncValue<std::vector<CalendarEvent>>::data(std::move(sessions)), toRow);
    } else {
        m_page->follow(events, toRow);
    }
}

PersonalRow CalendarScreen::rowFor(const CalendarEvent &event, const QDateTime &now)
{
    ProviderContainer *c = &m_link.container();
    PersonalRow row;
    row.title = event.title;
    row.subtitle = dueLabel(event.startsAt, now);
    row.leadingIcon = iconOf(event);
    // The handler copies the id because the event belongs to a list that the next load replaces.
    // The coroutine takes the container pointer instead of the screen.
    row.trailing = RowButton { QStringLiteral("delete_outline"), QStringLiteral("Borrar evento"), true,
        [this, c, id = event.id] {
            launchGuarded(this, [c, id]() -> QCoro::Task<> {
                const auto api = c->read(personalApiProvider);
                QCoro::Task<> sent = api->deleteEvent(id);
                co_await std::move(sent);
                // Reached only when the request succeeded: an exception from the await skips it
                // and leaves the list as it was.
                c->invalidate(eventsProvider);
            });
        } };
    return row;
}

QCoro::Task<> CalendarScreen::add()
{
    QPointer<CalendarScreen> self(this);
    const std::optional<EventDraft> draft = co_await DialogHost::of(this)->showFor<EventDraft>(new EventDialog(m_study));
    // The screen may have gone while the dialog was open, so self is tested before any member is
    // used. An empty draft means the dialog closed without a result, and nothing is sent.
    if (!self || !draft)
        co_return;
    ProviderContainer *c = &m_link.container();
    QCoro::Task<> run = guarded(self.data(), [c, d = *draft]() -> QCoro::Task<> {
        const auto api = c->read(personalApiProvider);
        QCoro::Task<> sent = api->createEvent(d.title, d.moment, d.study);
        co_await std::move(sent);
        c->invalidate(eventsProvider);
    });
    co_await std::move(run);
}

} // namespace kivo
