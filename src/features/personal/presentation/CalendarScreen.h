#pragma once

#include "core/kit/ContainerLink.h"
#include "core/state/AsyncValue.h"
#include "features/personal/domain/CalendarEvent.h"
#include "features/reminders/domain/Reminder.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>
#include <vector>

namespace kivo {

class MonthCalendar;
class PersonalListPage;
struct PersonalRow;

// The personal calendar (study off): the month grid marking events, study sessions and reminders,
// above the list of every event; or the study page (study on): the study sessions alone. Events
// are added with "Nuevo evento" / "Nueva sesión" and deleted at once.
class CalendarScreen : public QWidget
{
    Q_OBJECT
public:
    CalendarScreen(ProviderContainer &container, bool study, QWidget *parent = nullptr);

    bool isStudy() const { return m_study; }
    PersonalListPage *page() const { return m_page; }
    // The grid, or nullptr on the study page.
    MonthCalendar *calendar() const { return m_calendar; }

private:
    void rebuild();
    PersonalRow rowFor(const CalendarEvent &event, const QDateTime &now);
    QCoro::Task<> add();

    ContainerLink m_link;
    bool m_study;
    MonthCalendar *m_calendar = nullptr;
    PersonalListPage *m_page;
    // The latest lists that loaded: the grid keeps their marks while a list reloads or fails.
    std::optional<std::vector<CalendarEvent>> m_lastEvents;
    std::optional<std::vector<Reminder>> m_lastReminders;
};

} // namespace kivo
