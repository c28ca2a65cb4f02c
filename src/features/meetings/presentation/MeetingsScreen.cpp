/*
 * Shows one view's meetings, as a list or as the agenda, and carries the user's changes to the
 * view's controller. Each state of that controller goes through follow(), first by a direct call
 * in the constructor and later from the watch, which hands it to followList() or followAgenda();
 * both fill the same model, which the list view draws. User actions run as coroutines that may
 * outlive the screen, so they hold it by QPointer and test it after a wait. Changes don't touch
 * the rows themselves: new rows arrive through follow().
 */
#include "features/meetings/presentation/MeetingsScreen.h"

#include "core/async/Launch.h"
#include "core/motion/AppMotion.h"
#include "core/network/ApiFailure.h"
#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/AddActionButton.h"
#include "core/widgets/ConfirmDialog.h"
#include "core/widgets/CrossFadeStack.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/ProgressIndicators.h"
#include "core/widgets/ScreenParts.h"
#include "core/widgets/SnackBarHost.h"
#include "features/calendar/MonthCalendar.h"
#include "features/companion/presentation/MascotEmptyState.h"
#include "features/companion/presentation/ScreenError.h"
#include "features/meetings/presentation/MeetingDetailDialog.h"
#include "features/meetings/presentation/MeetingFormDialog.h"
#include "features/meetings/presentation/MeetingListModel.h"
#include "features/meetings/presentation/MeetingListView.h"
#include "features/reminders/data/RemindersApi.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kivo {

const QString MeetingsScreen::loadFailureText = QStringLiteral("No se pudieron cargar las reuniones.");

namespace {

// Both boxes stand in the agenda's scrolled column, which ends in a stretch, so they bring a
// height of their own instead of filling the screen.
constexpr int errorBoxHeight = 340;
constexpr int loadingBoxHeight = 120;

// A change whose reload failed keeps that failure for the screen, which shows it once the form
// has closed.
QCoro::Task<ChangeOutcome<>> recorded(QCoro::Task<ChangeOutcome<>> change, std::shared_ptr<std::exception_ptr> reload)
{
    // A change that throws leaves here before the pointer is written, so the form gets the
    // exception and *reload keeps its former value. A change that went through overwrites it, with
    // null when the reload worked as well: a second save after a failed reload clears the old
    // failure.
    ChangeOutcome<> outcome = co_await std::move(change);
    *reload = outcome.reloadFailure;
    co_return outcome;
}

} // namespace

MeetingsScreen::MeetingsScreen(ProviderContainer &container, Account account, MeetingView view, QString title,
    bool agenda, bool openCreate, QWidget *parent)
    : QWidget(parent)
    , m_link(container)
    , m_account(std::move(account))
    , m_view(view)
    , m_agenda(agenda)
    , m_model(new MeetingListModel(this))
{
    setObjectName(QStringLiteral("meetingsScreen"));
    // Without the permission m_add stays nullptr, and the column below is built with no button.
    if (m_account.can(QStringLiteral("meetings.schedule"))) {
        m_add = new AddActionButton(QStringLiteral("Programar"), QStringLiteral("add"), this);
        m_add->setObjectName(QStringLiteral("addMeeting"));
        connect(m_add, &AddActionButton::clicked, this, [this] {
            // The coroutine gets a guarded pointer instead of this, since the screen can be
            // deleted before it runs.
            launch([self = QPointer<MeetingsScreen>(this)]() -> QCoro::Task<> {
                if (self)
                    co_await self->create();
            });
        });
    }
    auto *column = listScreenColumn(this, title, m_add);

    if (m_agenda) {
        m_scroll = new QScrollArea(this);
        m_scroll->setObjectName(QStringLiteral("agenda"));
        m_scroll->setWidgetResizable(true);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // See-through, as the page around it: the calendar and the rows stand on its background.
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("agendaPage"));
        auto *pageColumn = new QVBoxLayout(page);
        pageColumn->setContentsMargins(0, 0, 0, 16);
        pageColumn->setSpacing(12);
        m_calendar = new MonthCalendar({}, page);
        pageColumn->addWidget(m_calendar);
        m_state = new QWidget(page);
        m_state->setObjectName(QStringLiteral("agendaState"));
        auto *stateColumn = new QVBoxLayout(m_state);
        stateColumn->setContentsMargins(0, 0, 0, 0);
        pageColumn->addWidget(m_state);
        // Takes the height left over, so a short agenda stays at the top of the page instead of
        // spreading out.
        pageColumn->addStretch(1);
        m_scroll->setWidget(page);
        m_scroll->viewport()->setAutoFillBackground(false);
        column->addWidget(m_scroll, 1);
        // A failed reminder load marks nothing and shows nothing.
        m_link.watch(remindersProvider, [this](const AsyncValue<std::vector<Reminder>> &s) {
            // A state that holds both a value and an error counts as failed here, so its old
            // reminders are dropped too.
            m_reminders = s.hasValue() && !s.hasError() ? s.value() : std::vector<Reminder> {};
            updateMarks();
        });
        // Takes what the provider holds already. The marks aren't drawn here: the follow() further
        // down reaches updateMarks() through followAgenda().
        const auto reminders = m_link.read(remindersProvider);
        if (reminders.hasValue() && !reminders.hasError())
            m_reminders = reminders.value();
    } else {
        m_body = new CrossFadeStack(this);
        column->addWidget(m_body, 1);
    }

    // Must come after both branches above, since follow() writes into m_body or m_state and
    // expects the one for this form to exist.
    m_link.watch(meetingsControllerProvider(m_view), [this](const ListState &s) { follow(s); });
    // The controller's own state, not a copy of every meeting.
    follow(controller()->state());

    if (openCreate) {
        // Once, after the first frame, whatever the account may do.
        m_openCreate = Scheduler::current().after(std::chrono::milliseconds(0), this, [this] {
            launch([self = QPointer<MeetingsScreen>(this)]() -> QCoro::Task<> {
                if (self)
                    co_await self->create();
            });
        });
    }
}

// Looks the controller up at each call, so the screen holds no pointer to one that has been
// replaced. The caller shares ownership of the result, which lets create() and edit() hand it to a
// form that may outlive the screen.
std::shared_ptr<MeetingsController> MeetingsScreen::controller() const
{
    return m_link.notifier(meetingsControllerProvider(m_view));
}

// Only marks the provider as stale; the outcome comes back through the watch into follow(). The
// retry of both error views ends here.
void MeetingsScreen::reload()
{
    m_link.container().invalidate(meetingsControllerProvider(m_view));
}

// Builds a view over the shared model, with fit set for the agenda and unset for the plain list.
// Both callers pass no parent, as the place that receives the view adopts it.
MeetingListView *MeetingsScreen::makeList(bool fit, QWidget *parent)
{
    auto *list = new MeetingListView(m_model, fit, parent);
    connect(list, &MeetingListView::openRequested, this, [this](int row) {
        // The row number is checked against the model as it is now, and day headings are turned
        // away because they stand for no meeting.
        if (row < 0 || row >= m_model->rowCount() || m_model->row(row).heading)
            return;
        // The meeting is copied into the capture, since a reload may replace the model's rows
        // while the detail is open.
        launch([self = QPointer<MeetingsScreen>(this), meeting = m_model->row(row).meeting]() -> QCoro::Task<> {
            if (self)
                co_await self->open(meeting);
        });
    });
    return list;
}

void MeetingsScreen::follow(const ListState &state)
{
    // The marks are rebuilt before followAgenda() runs, because its first step draws them.
    // Cancelled meetings get no mark but keep their row: of three meetings with one cancelled, the
    // calendar marks two and the model receives three.
    if (m_agenda && state.hasValue() && !state.hasError()) {
        m_meetingMarks.clear();
        m_meetingMarks.reserve(state.value().size());
        for (const Meeting &m : state.value())
            if (!m.cancelled)
                m_meetingMarks.push_back({ m.startsAt, m.title, QStringLiteral("groups") });
    }
    if (m_agenda)
        followAgenda(state);
    else
        followList(state);
}

void MeetingsScreen::showRows(const std::vector<Meeting> &meetings)
{
    // One reading of the clock serves both the rows and the model, so the two can't fall on
    // different sides of a minute or of midnight.
    const QDateTime now = Scheduler::current().now();
    // Asks whether a duration of 1 ms survives AppMotion: zero back means motion is off, and the
    // rows change without animation. The agenda never animates them.
    const bool animate = !m_agenda && AppMotion::of(std::chrono::milliseconds(1)).count() > 0;
    m_model->setRows(m_agenda ? MeetingListModel::agendaRows(meetings, now) : MeetingListModel::plainRows(meetings),
        now, animate);
}

// Sorts the state into data, error or loading, in that order. A view whose key is already shown is
// kept rather than built again, so a reload that brings more meetings changes only the model's
// rows.
void MeetingsScreen::followList(const ListState &state)
{
    // A reload keeps what is shown: the list with its rows, or the error view.
    if (state.hasValue() && !state.hasError()) {
        const auto &meetings = state.value();
        m_errorShown.clear();
        if (meetings.empty()) {
            if (m_body->currentKey() != QLatin1String("meetings-empty"))
                m_body->showView(QStringLiteral("meetings-empty"),
                    new MascotEmptyState(MascotExpression::meeting, QStringLiteral("No hay reuniones aquí")));
            // The empty set goes to the model too, so that model() holds no meetings from before
            // beside the empty view.
            showRows(meetings);
            return;
        }
        // The key alone doesn't prove that the list is alive; m_list turns null by itself when the
        // widget is deleted, and then a new one is built.
        if (m_body->currentKey() != QLatin1String("meetings-data") || !m_list) {
            m_list = makeList(false, nullptr);
            m_body->showView(QStringLiteral("meetings-data"), m_list);
        }
        showRows(meetings);
        return;
    }
    // Also reached by a state that has a value and an error together: the failure wins and the
    // error view replaces the list.
    if (state.hasError()) {
        const QString message = failureMessage(state.error(), loadFailureText);
        // The same text twice keeps the view that is there; a different text builds a new one,
        // since ScreenError is given its message when it is made.
        if (m_body->currentKey() == QLatin1String("meetings-error") && message == m_errorShown)
            return;
        m_errorShown = message;
        m_body->showView(QStringLiteral("meetings-error"), new ScreenError(message, [this] { reload(); }));
        return;
    }
    if (m_body->currentKey() == QLatin1String("meetings-loading"))
        return;
    m_body->showView(QStringLiteral("meetings-loading"), centredProgress());
}

// Swaps the single view below the calendar. The old one is deleted first, so the layout never
// holds two; on the first call m_stateView is null and the delete does nothing. The layout makes
// m_state the parent of the new view. The key must change together with the view, because
// followAgenda() decides from it whether to build anything.
void MeetingsScreen::setAgendaState(QWidget *view, const QString &key)
{
    delete m_stateView;
    view->setObjectName(key);
    m_state->layout()->addWidget(view);
    m_stateView = view;
    m_stateKey = key;
}

// Does for the agenda what followList() does for the list, with m_stateKey in the place of the
// stack's key. The marks are drawn for every state, loading and failure included, from the
// meetings kept in m_meetingMarks.
void MeetingsScreen::followAgenda(const ListState &state)
{
    updateMarks();
    if (state.hasValue() && !state.hasError()) {
        const auto &meetings = state.value();
        // The model is filled before any list is made, so a new list starts with the current rows.
        showRows(meetings);
        m_errorShown.clear();
        if (meetings.empty()) {
            if (m_stateKey != QLatin1String("meetings-empty")) {
                auto *text = new QLabel(QStringLiteral("No hay reuniones aquí"));
                text->setTextFormat(Qt::PlainText);
                text->setAlignment(Qt::AlignCenter);
                text->setFont(textStyle(TextStyle::bodyMedium));
                text->setStyleSheet(QStringLiteral("color: %1; padding: 24px 0;").arg(AppPalette::of(this).mutedText.name()));
                setAgendaState(text, QStringLiteral("meetings-empty"));
            }
            return;
        }
        if (m_stateKey != QLatin1String("meetings-data") || !m_list) {
            auto *list = makeList(true, nullptr);
            setAgendaState(list, QStringLiteral("meetings-data"));
            m_list = list;
        }
        return;
    }
    if (state.hasError()) {
        const QString message = failureMessage(state.error(), loadFailureText);
        if (m_stateKey == QLatin1String("meetings-error") && message == m_errorShown)
            return;
        m_errorShown = message;
        auto *box = new QWidget;
        box->setFixedHeight(errorBoxHeight);
        auto *boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(0, 0, 0, 0);
        boxColumn->addWidget(new ScreenError(message, [this] { reload(); }, box));
        setAgendaState(box, QStringLiteral("meetings-error"));
        return;
    }
    if (m_stateKey == QLatin1String("meetings-loading"))
        return;
    auto *box = new QWidget;
    box->setFixedHeight(loadingBoxHeight);
    auto *center = new QVBoxLayout(box);
    center->addWidget(new CircularProgress(box), 0, Qt::AlignCenter);
    setAgendaState(box, QStringLiteral("meetings-loading"));
}

// Called when the meetings' state changes and when the reminders do, so it joins the last known
// set of each: two meetings and three reminders give five marks, meetings first.
void MeetingsScreen::updateMarks()
{
    if (!m_calendar)
        return;
    std::vector<CalendarMark> marks;
    marks.reserve(m_meetingMarks.size() + m_reminders.size());
    // Copied and not moved: a later change of the reminders alone builds from m_meetingMarks
    // again.
    marks = m_meetingMarks;
    for (const Reminder &r : m_reminders)
        marks.push_back({ r.remindAt, r.text, QStringLiteral("notifications") });
    m_calendar->setMarks(std::move(marks));
}

void MeetingsScreen::showMessage(const QString &message)
{
    replaceSnackBar(this, message);
}

// Static, with the screen as a guarded pointer, because the change goes on when the screen is
// deleted during the wait; its messages are then dropped.
QCoro::Task<> MeetingsScreen::run(QPointer<MeetingsScreen> screen, QCoro::Task<ChangeOutcome<>> step)
{
    ChangeOutcome<> outcome;
    try {
        // Only an ApiFailure becomes a message here; any other exception passes on to the awaiting
        // caller.
        outcome = co_await std::move(step);
    } catch (const ApiFailure &failure) {
        if (screen)
            screen->showMessage(failure.message());
        co_return;
    }
    // The change went through; only its reload failed.
    if (screen && !outcome.reloaded())
        screen->showMessage(failureMessage(outcome.reloadFailure, loadFailureText));
}

// The form's callback owns the controller and the failure's holder, not the screen, so a save
// still works once the screen is gone. The account itself is the organizer, and nullopt stands for
// no meeting to start from.
QCoro::Task<> MeetingsScreen::create()
{
    auto controller = this->controller();
    auto reload = std::make_shared<std::exception_ptr>();
    auto *form = new MeetingFormDialog(
        m_link.container(), m_account.id,
        [controller, reload](MeetingDraft draft) { return recorded(controller->create(std::move(draft)), reload); },
        std::nullopt);
    co_await showForm(form, reload);
}

// Differs from create() in passing the meeting's own organizer, who need not be this account, and
// a copy of the meeting for the callback.
QCoro::Task<> MeetingsScreen::edit(Meeting meeting)
{
    auto controller = this->controller();
    auto reload = std::make_shared<std::exception_ptr>();
    auto *form = new MeetingFormDialog(
        m_link.container(), meeting.organizer.id,
        [controller, reload, meeting](MeetingDraft draft) {
            return recorded(controller->edit(meeting, std::move(draft)), reload);
        },
        meeting);
    co_await showForm(form, reload);
}

QCoro::Task<> MeetingsScreen::showForm(QWidget *form, std::shared_ptr<std::exception_ptr> reload)
{
    QPointer<MeetingsScreen> self(this);
    // The frame may build this screen anew while the form is open (the window crossed the phone
    // width): the form stays, its list stays loaded for its save, and a reload that failed is told
    // over the frame once the screen is gone.
    QPointer<QWidget> owner = DialogHost::formOwner(this);
    // Lives in the coroutine's frame, so the watch ends by itself when the form has closed and
    // this function returns.
    const Subscription keep = m_link.container().watch(meetingsControllerProvider(m_view), [](const ListState &) { });
    QCoro::Task<QVariant> shown = DialogHost::of(this)->show(form, DialogOptions { .dismissible = false, .owner = owner });
    (void)co_await std::move(shown);
    // After the wait this may be dangling, so only the guarded pointers are used. With both gone,
    // or with no failure recorded, nothing is shown.
    QWidget *over = self ? static_cast<QWidget *>(self.data()) : owner.data();
    if (over && *reload)
        replaceSnackBar(over, failureMessage(*reload, loadFailureText));
}

QCoro::Task<> MeetingsScreen::cancel(Meeting meeting)
{
    QPointer<MeetingsScreen> self(this);
    // Built before the wait: temporaries inside a co_await expression are not safe with every compiler.
    ConfirmDialog::Texts texts { QStringLiteral("Cancelar reunión"),
        QStringLiteral("Se cancelará \"") + meeting.title
            + QStringLiteral("\" para todos los participantes. Quedará en el historial."),
        QStringLiteral("Volver"), QStringLiteral("Cancelar reunión"), QSize(150, 44) };
    const bool yes = co_await ConfirmDialog::ask(this, std::move(texts));
    // Both a refusal and a screen deleted behind the question end here, before any request is
    // made.
    if (!yes || !self)
        co_return;
    co_await run(self, self->controller()->cancel(std::move(meeting)));
}

// Waits for the detail to close and carries out the chosen action; closing it without one gives an
// empty optional. The meeting is the copy taken when the row was opened, so a reload meanwhile
// doesn't change what the action works on.
QCoro::Task<> MeetingsScreen::open(Meeting meeting)
{
    QPointer<MeetingsScreen> self(this);
    const std::optional<int> action = co_await DialogHost::of(this)->showFor<int>(new MeetingDetailDialog(meeting));
    if (!self || !action)
        co_return;
    // The dialog's result travels as an int and is turned back into the enum here. Editing and
    // cancelling open a dialog of their own, while an answer goes to the controller at once.
    switch (MeetingAction(*action)) {
    case MeetingAction::edit:
        co_await self->edit(meeting);
        break;
    case MeetingAction::cancel:
        co_await self->cancel(meeting);
        break;
    case MeetingAction::accept:
        co_await run(self, self->controller()->respond(meeting, true));
        break;
    case MeetingAction::decline:
        co_await run(self, self->controller()->respond(meeting, false));
        break;
    }
}

} // namespace kivo
