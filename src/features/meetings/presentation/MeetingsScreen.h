#pragma once

#include "core/async/Scheduler.h"
#include "core/kit/ContainerLink.h"
#include "features/calendar/MonthCalendar.h"
#include "features/auth/domain/Account.h"
#include "features/meetings/application/MeetingsController.h"
#include "features/meetings/presentation/MeetingListView.h"
#include "features/reminders/domain/Reminder.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <memory>
#include <vector>

class QLabel;
class QScrollArea;

namespace kivo {

class AddActionButton;
class CrossFadeStack;
class MeetingListModel;
class MeetingListView;

// One meeting list (a view), as a plain list or as the agenda: the month calendar marking the
// meetings and the reminders, then the meetings under day headings. A row opens the meeting's
// detail, whose edit, cancel and answers the screen carries out; "Programar" for accounts that
// schedule meetings. The list lives in the view's controller.
class MeetingsScreen : public QWidget
{
    Q_OBJECT
public:
    MeetingsScreen(ProviderContainer &container, Account account, MeetingView view, QString title, bool agenda,
        bool openCreate, QWidget *parent = nullptr);

    MeetingView view() const { return m_view; }
    bool isAgenda() const { return m_agenda; }
    // The list form's keyed views (nullptr in the agenda).
    CrossFadeStack *body() const { return m_body; }
    MeetingListModel *model() const { return m_model; }
    // The list of rows shown now, or nullptr.
    MeetingListView *list() const { return m_list; }
    // The agenda's parts (nullptr in the list form).
    MonthCalendar *calendar() const { return m_calendar; }
    QScrollArea *agendaScroll() const { return m_scroll; }
    QWidget *agendaState() const { return m_state; }
    // nullptr for an account that may not schedule meetings.
    AddActionButton *addButton() const { return m_add; }

    static const QString loadFailureText; // "No se pudieron cargar las reuniones."

private:
    using ListState = AsyncValue<std::vector<Meeting>>;
    std::shared_ptr<MeetingsController> controller() const;
    void follow(const ListState &state);
    void followList(const ListState &state);
    void followAgenda(const ListState &state);
    void updateMarks();
    void reload();
    MeetingListView *makeList(bool fit, QWidget *parent);
    void setAgendaState(QWidget *view, const QString &key);
    void showRows(const std::vector<Meeting> &meetings);

    QCoro::Task<> create();
    QCoro::Task<> open(Meeting meeting);
    QCoro::Task<> edit(Meeting meeting);
    // Shows a meeting form until it closes; reload holds the failure of the list's reload after a save.
    QCoro::Task<> showForm(QWidget *form, std::shared_ptr<std::exception_ptr> reload);
    QCoro::Task<> cancel(Meeting meeting);
    // Waits for a change; a failure, or the reload's failure after it, in a snack bar that
    // replaces the one shown.
    static QCoro::Task<> run(QPointer<MeetingsScreen> screen, QCoro::Task<ChangeOutcome<>> step);
    void showMessage(const QString &message);

    ContainerLink m_link;
    Account m_account;
    MeetingView m_view;
    bool m_agenda;
    MeetingListModel *m_model;
    AddActionButton *m_add = nullptr;
    CrossFadeStack *m_body = nullptr;
    QPointer<MeetingListView> m_list;
    QString m_errorShown;
    MonthCalendar *m_calendar = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_state = nullptr;
    QPointer<QWidget> m_stateView;
    QString m_stateKey;
    // The agenda's marks of the meetings last loaded: they stay while the list loads again or failed.
    std::vector<CalendarMark> m_meetingMarks;
    std::vector<Reminder> m_reminders;
    TimerHandle m_openCreate;
};

} // namespace kivo
