/*
 * Draws the personal notes, habits, goals, routines and reminders screens, then the dialogs for
 * such entries and for events. For a screen, screenStates overrides one list provider through
 * listState and captures four states at two sizes. For a dialog, dialogShot opens it first and
 * then runs a fill function that types, clicks and drives the pickers through child object names.
 * Fill functions that use a picker advance the gallery time themselves, as the picker has to be up
 * before it can be found.
 */
#include "Gallery.h"

#include "core/async/Launch.h"
#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/network/ApiFailure.h"
#include "core/state/ProviderContainer.h"
#include "core/widgets/DateTimePickers.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/FilterChip.h"
#include "core/widgets/KivoTextField.h"
#include "features/personal/data/PersonalApi.h"
#include "features/personal/presentation/EventDialog.h"
#include "features/personal/presentation/GoalDialog.h"
#include "features/personal/presentation/GoalsScreen.h"
#include "features/personal/presentation/HabitDialog.h"
#include "features/personal/presentation/HabitsScreen.h"
#include "features/personal/presentation/NoteDialog.h"
#include "features/personal/presentation/NotesScreen.h"
#include "features/personal/presentation/ReminderDialog.h"
#include "features/personal/presentation/RemindersScreen.h"
#include "features/personal/presentation/RoutineDialog.h"
#include "features/personal/presentation/RoutinesScreen.h"
#include "features/reminders/data/RemindersApi.h"
#include "features/session/data/MemoryTokenStore.h"
#include "features/session/data/TokenStoreProvider.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace kivo;
using namespace std::chrono_literals;

namespace {

// These two are also compared with == to choose the wide or narrow part of a capture name, so a
// third size would be named narrow.
const QSize wide(1200, 760);
const QSize narrow(390, 760);

// The providers over a service that is not there, with the lists given.
struct Scene
{
    // Takes the list overrides by value and adds the client and the token store before the
    // container is built, since the container is given its overrides on construction.
    explicit Scene(std::vector<Override> lists)
    {
        auto api = std::make_shared<ApiClient>(
            std::make_shared<QNetworkAccessManager>(), QStringLiteral("http://127.0.0.1:9"));
        lists.push_back(overrideWithValue(apiClientProvider, api));
        lists.push_back(overrideWithValue(tokenStoreProvider,
            std::shared_ptr<TokenStore>(std::make_shared<MemoryTokenStore>(QStringLiteral("tok")))));
        container = std::make_unique<ProviderContainer>(std::move(lists));
    }
    std::unique_ptr<ProviderContainer> container;
};

// A new state also needs a case in listState and stateName and a place in the loop of
// screenStates.
enum class State { rows, empty, loading, failed };

template<typename T>
Override listState(const QueryProvider<std::vector<T>> &provider, State state, std::vector<T> rows)
{
    using Factory = typename QueryProvider<std::vector<T>>::Factory;
    // Turns a state into an override for one list provider. Rows and empty are plain values, while
    // loading and failed need a factory that runs as a coroutine.
    switch (state) {
    case State::rows:
        return overrideWithValue(provider, std::move(rows));
    case State::empty:
        return overrideWithValue(provider, std::vector<T> {});
    case State::loading:
        // Sleeps for 24 hours of scheduler time, far beyond the 500 ms that screenStates advances,
        // so the list is still loading when it is captured.
        return overrideWith(provider, Factory([](Ref) -> QCoro::Task<std::vector<T>> {
            co_await Scheduler::current().sleep(24h);
            co_return std::vector<T> {};
        }));
    // Leaves the switch for the return below, which gives the function a result on its last path
    // too.
    case State::failed:
        break;
    }
    // The co_return after the throw makes this a coroutine, so the failure arrives through the
    // task, as that of a real request would.
    return overrideWith(provider, Factory([](Ref) -> QCoro::Task<std::vector<T>> {
        throw ApiFailure(QStringLiteral("server_unavailable"),
            QStringLiteral("No pudimos conectar con el servidor. Revisa tu conexión."));
        co_return std::vector<T> {};
    }));
}

const char *stateName(State s)
{
    switch (s) {
    case State::rows:
        return "rows";
    case State::empty:
        return "empty";
    case State::loading:
        return "loading";
    case State::failed:
        return "failed";
    }
    // Reached just for a value outside the enum; the capture name would then begin with the dash.
    return "";
}

// Every state of a screen, wide and narrow.
template<typename Screen, typename T>
void screenStates(gallery::Context &g, const QueryProvider<std::vector<T>> &provider, const std::vector<T> &rows)
{
    // Four states at two sizes make eight captures per screen, named from rows-wide to
    // failed-narrow. Screen is given by the caller, while T follows from the provider and the
    // rows.
    for (State state : { State::rows, State::empty, State::loading, State::failed }) {
        for (const QSize &size : { wide, narrow }) {
            // The rows are copied into each override, so the same list serves the next round. The
            // Scene owns the container and lasts until after the capture.
            Scene s({ listState(provider, state, rows) });
            QWidget *w = g.window(size);
            s.container->attachTo(w);
            auto *layout = new QVBoxLayout(w);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(new Screen(*s.container, w));
            g.advance(500ms);
            g.capture(QStringLiteral("%1-%2").arg(QLatin1String(stateName(state)),
                          size == wide ? QStringLiteral("wide") : QStringLiteral("narrow")),
                w);
        }
    }
}

// Days are counted from the scheduler's date, and a negative offset gives a past one: at(-2, 9, 0)
// is 09:00 two days ago.
QDateTime at(int dayOffset, int hour, int minute)
{
    const QDateTime now = Scheduler::current().now();
    return QDateTime(now.date().addDays(dayOffset), QTime(hour, minute));
}

} // namespace

KIVO_GALLERY_PAGE("personal_notes")
{
    // The notes try an ordinary body, an empty one, a title with markup that should be seen as
    // plain text, and a title and body too long for two lines.
    screenStates<NotesScreen>(g, notesProvider,
        std::vector<Note> {
            { "n1", "Lista de la compra", "Leche, pan integral, tomates, café de Colombia y algo para la cena del sábado." },
            { "n2", "Ideas para el viaje a Cartagena", "" },
            { "n3", "<b>Hola</b> sin negritas", "Las etiquetas se ven tal cual." },
            { "n4",
                "Un título muy largo que no cabe en una sola línea y que tiene que cortarse con puntos suspensivos al "
                "final de la segunda línea sin romper la fila",
                "Primera línea del contenido\nsegunda línea\ntercera línea que ya no se ve en la lista porque el "
                "subtítulo se corta a dos líneas como mucho, también en pantallas anchas." },
        });
}

KIVO_GALLERY_PAGE("personal_habits")
{
    // The two flags at the end of each row appear in their four combinations, so a row is drawn
    // for each.
    screenStates<HabitsScreen>(g, habitsProvider,
        std::vector<Habit> {
            { "h1", "Beber dos litros de agua", "daily", true, false },
            { "h2", "Leer 20 páginas", "daily", true, true },
            { "h3", "Llamar a la abuela", "weekly", false, false },
            { "h4", "Meditar diez minutos", "daily", false, true },
        });
}

KIVO_GALLERY_PAGE("personal_goals")
{
    screenStates<GoalsScreen>(g, goalsProvider,
        std::vector<Goal> {
            { "g1", "Correr una media maratón", false },
            { "g2", "Aprobar el examen de inglés B2", true },
            { "g3", "Ahorrar para la moto", false },
        });
}

KIVO_GALLERY_PAGE("personal_routines")
{
    // The days of r2 are given as 7 and then 1, out of numeric order, and r3 has a single day.
    screenStates<RoutinesScreen>(g, routinesProvider,
        std::vector<Routine> {
            { "r1", "Gimnasio", { 1, 3, 5 }, "07:30" },
            { "r2", "Repasar vocabulario", { 7, 1 }, "22:00" },
            { "r3", "Limpieza general", { 6 }, "10:00" },
        });
}

KIVO_GALLERY_PAGE("personal_reminders")
{
    // The reminders cover the repeats none, daily and weekly. The last one is two days in the
    // past, to show an overdue entry.
    screenStates<RemindersScreen>(g, remindersProvider,
        std::vector<Reminder> {
            { "m1", "Pagar la factura del gas", at(0, 18, 30), "none" },
            { "m2", "Tomar la pastilla", at(1, 8, 0), "daily" },
            { "m3", "Sacar la basura reciclable", at(3, 20, 0), "weekly" },
            { "m4", "Renovar el pasaporte", at(-2, 9, 0), "none" },
        });
}

namespace {

// A dialog over an empty window, captured as it opens.
template<typename Make, typename Fill>
void dialogShot(gallery::Context &g, const QString &name, QSize size, Make make, Fill fill)
{
    // The dialog is opened, given 400 ms, filled and given another 200 ms before the capture.
    // Filling after opening matters, because fill functions look for pickers through the dialog's
    // window.
    QWidget *w = g.window(size);
    QWidget *dialog = make();
    // Launched and not awaited, so that filling and capturing can happen while the dialog is open.
    launch([w, dialog]() -> QCoro::Task<> { (void)co_await DialogHost::of(w)->show(dialog); });
    g.advance(400ms);
    fill(dialog);
    g.advance(200ms);
    g.capture(name, w);
}

template<typename Make, typename Fill>
void dialogStates(gallery::Context &g, Make make, Fill fill)
{
    // Makes four captures: empty and filled, wide and narrow. make is called for each one, so the
    // filled picture does not inherit anything from the empty one.
    for (const QSize &size : { wide, narrow }) {
        const QString suffix = size == wide ? QStringLiteral("wide") : QStringLiteral("narrow");
        dialogShot(g, QStringLiteral("empty-") + suffix, size, make, [](QWidget *) { });
        dialogShot(g, QStringLiteral("filled-") + suffix, size, make, fill);
    }
}

// Sets the text of a KivoTextField found by object name. If there is no such field it does
// nothing, so a wrong name shows up as a blank field in the picture.
void type(QWidget *dialog, const char *field, const QString &text)
{
    if (auto *f = dialog->findChild<KivoTextField *>(QLatin1String(field)))
        f->setText(text);
}

} // namespace

KIVO_GALLERY_PAGE("personal_note_dialog")
{
    dialogStates(g, [] { return new NoteDialog; },
        [](QWidget *d) {
            type(d, "titleField", QStringLiteral("Lista de la compra"));
            // The body is a QPlainTextEdit, which type would not find, so it is set directly. The
            // line breaks give it four lines.
            d->findChild<QPlainTextEdit *>(QStringLiteral("bodyField"))
                ->setPlainText(QStringLiteral("Leche\nPan integral\nTomates\nCafé"));
        });
    // Built from an existing note, so the fields start with its text and no fill is needed.
    dialogShot(g, QStringLiteral("edit-wide"), wide,
        [] { return new NoteDialog(Note { "n1", "Ideas para el viaje", "Cartagena en abril" }); }, [](QWidget *) { });
    // Blanks only: "Guardar" stays off.
    dialogShot(g, QStringLiteral("blank-title-wide"), wide, [] { return new NoteDialog; },
        [](QWidget *d) { type(d, "titleField", QStringLiteral("   ")); });
}

KIVO_GALLERY_PAGE("personal_habit_dialog")
{
    dialogStates(g, [] { return new HabitDialog; },
        [](QWidget *d) {
            type(d, "nameField", QStringLiteral("Leer 20 páginas"));
            // Index 1 is the second entry of the box, so the filled picture shows a choice other
            // than the first.
            d->findChild<QComboBox *>(QStringLiteral("frequencyBox"))->setCurrentIndex(1);
        });
}

KIVO_GALLERY_PAGE("personal_goal_dialog")
{
    dialogStates(g, [] { return new GoalDialog; },
        [](QWidget *d) { type(d, "textField", QStringLiteral("Correr una media maratón")); });
}

KIVO_GALLERY_PAGE("personal_routine_dialog")
{
    // Captures the gallery context by reference, because it has to move time on halfway, between
    // the click and the search for the picker.
    auto fill = [&g](QWidget *d) {
        type(d, "nameField", QStringLiteral("Gimnasio"));
        // The chips are named day1, day3 and so on, numbered like the days in the sample routines.
        // These three match Gimnasio there.
        for (int day : { 1, 3, 5 })
            d->findChild<FilterChip *>(QStringLiteral("day%1").arg(day))->setChecked(true);
        d->findChild<QPushButton *>(QStringLiteral("timeButton"))->click();
        g.advance(400ms);
        // The search starts at the window because the picker is opened over the dialog and need
        // not be its child. Accepting it closes the round with 07:30 as the chosen time.
        if (auto *picker = d->window()->findChild<TimePickerDialog *>()) {
            picker->timeEdit()->setTime(QTime(7, 30));
            picker->acceptButton()->click();
        }
    };
    dialogStates(g, [] { return new RoutineDialog; }, fill);
    // Days chosen but no time yet: "Guardar" stays off.
    dialogShot(g, QStringLiteral("no-time-wide"), wide, [] { return new RoutineDialog; }, [](QWidget *d) {
        type(d, "nameField", QStringLiteral("Gimnasio"));
        d->findChild<FilterChip *>(QStringLiteral("day2"))->setChecked(true);
    });
    // The picker is opened and left alone, so it is captured over the routine dialog.
    dialogShot(g, QStringLiteral("time-picker-wide"), wide, [] { return new RoutineDialog; }, [](QWidget *d) {
        d->findChild<QPushButton *>(QStringLiteral("timeButton"))->click();
    });
}

KIVO_GALLERY_PAGE("personal_reminder_dialog")
{
    // Picks a moment in two steps, first the date and then the time. With finish false it stops
    // once the date picker is up, which is the picture the date-picker shots want.
    auto pick = [&g](QWidget *d, bool finish) {
        type(d, "textField", QStringLiteral("Pagar la factura del gas"));
        d->findChild<QPushButton *>(QStringLiteral("momentButton"))->click();
        g.advance(400ms);
        if (!finish)
            return;
        if (auto *picker = d->window()->findChild<DatePickerDialog *>()) {
            // Counted from the scheduler's date, so the choice is tomorrow by the gallery clock
            // and not by the machine's.
            picker->calendar()->setSelectedDate(Scheduler::current().now().date().addDays(1));
            picker->acceptButton()->click();
        }
        // The time picker follows the date picker, so time has to move on again before it can be
        // found.
        g.advance(400ms);
        if (auto *picker = d->window()->findChild<TimePickerDialog *>()) {
            picker->timeEdit()->setTime(QTime(18, 30));
            picker->acceptButton()->click();
        }
        // Index 2 is the third entry of the repeat box. It is set last, when both pickers have
        // been accepted.
        d->findChild<QComboBox *>(QStringLiteral("repeatBox"))->setCurrentIndex(2);
    };
    // dialogShot calls fill with the dialog alone, so these lambdas fix the finish argument of
    // pick.
    dialogStates(g, [] { return new ReminderDialog; }, [pick](QWidget *d) { pick(d, true); });
    dialogShot(g, QStringLiteral("date-picker-wide"), wide, [] { return new ReminderDialog; },
        [pick](QWidget *d) { pick(d, false); });
    dialogShot(g, QStringLiteral("date-picker-narrow"), narrow, [] { return new ReminderDialog; },
        [pick](QWidget *d) { pick(d, false); });
}

KIVO_GALLERY_PAGE("personal_event_dialog")
{
    // Fills the title, then the date and the time, advancing between them as each picker opens.
    // The moment is two days ahead at 17:00.
    auto fill = [&g](QWidget *d) {
        type(d, "titleField", QStringLiteral("Repaso de contabilidad"));
        d->findChild<QPushButton *>(QStringLiteral("momentButton"))->click();
        g.advance(400ms);
        if (auto *picker = d->window()->findChild<DatePickerDialog *>()) {
            picker->calendar()->setSelectedDate(Scheduler::current().now().date().addDays(2));
            picker->acceptButton()->click();
        }
        g.advance(400ms);
        if (auto *picker = d->window()->findChild<TimePickerDialog *>()) {
            picker->timeEdit()->setTime(QTime(17, 0));
            picker->acceptButton()->click();
        }
    };
    // The filled shots use the dialog built with false. Built with true, it is drawn untouched
    // here and with just a title below.
    dialogStates(g, [] { return new EventDialog(false); }, fill);
    dialogShot(g, QStringLiteral("study-wide"), wide, [] { return new EventDialog(true); }, [](QWidget *) { });
    // A title but no moment yet: "Guardar" stays off.
    dialogShot(g, QStringLiteral("no-moment-narrow"), narrow, [] { return new EventDialog(true); },
        [](QWidget *d) { type(d, "titleField", QStringLiteral("Examen de inglés B2")); });
}
