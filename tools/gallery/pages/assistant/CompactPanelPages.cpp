#include "Gallery.h"

#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/network/ApiFailure.h"
#include "core/platform/LaunchService.h"
#include "core/platform/PresenceProbe.h"
#include "core/state/ProviderContainer.h"
#include "features/assistant/application/AssistantController.h"
#include "features/assistant/application/AssistantWindow.h"
#include "features/assistant/application/SoundPlayer.h"
#include "features/assistant/data/MemoryPreferencesStore.h"
#include "core/async/Launch.h"
#include "core/widgets/DialogHost.h"
#include "features/assistant/presentation/CompactPanel.h"
#include "features/assistant/presentation/CompactPanelDialogs.h"
#include "features/auth/application/FreshSignIn.h"
#include "features/meetings/application/MeetingsController.h"
#include "features/meetings/presentation/MeetingFormDialog.h"
#include "features/messages/application/ThreadController.h"
#include "features/reminders/data/RemindersApi.h"
#include "features/session/data/MemoryTokenStore.h"
#include "features/session/data/TokenStoreProvider.h"
#include "features/tasks/application/TasksController.h"

#include <QNetworkAccessManager>
#include <QPushButton>
#include <QVBoxLayout>

#include <coroutine>

using namespace kivo;
using namespace std::chrono_literals;

namespace {

// An await that never resumes: a load that stays under way for the picture.
struct Pending
{
    // Answering false makes the coroutine suspend. await_suspend() then drops the handle, so
    // nothing is left that could resume it.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const noexcept { }
    void await_resume() const noexcept { }
};

// Gives a task that is started but does not finish. The co_return is not reached; it states the
// result type, which is why T must be default constructible.
template<typename T>
QCoro::Task<T> never()
{
    co_await Pending {};
    co_return T {};
}

// The co_return after the throw is not reached, but it makes this function a coroutine. Without it
// the exception would leave the call itself instead of being kept in the task for whoever awaits
// it.
template<typename T>
QCoro::Task<T> refused()
{
    throw ApiFailure(QStringLiteral("server_unavailable"), QStringLiteral("No se pudo conectar con el servicio."));
    co_return T {};
}

// Takes the sounds that notices() asks for and plays nothing.
class Silent final : public SoundPlayer
{
public:
    void play(KivoSound) override { }
};
class NotBusy final : public PresenceProbe
{
public:
    bool isBusy() override { return false; }
};
// Reports launching as enabled whatever was set, and accepts a change without storing it.
class Off final : public LaunchService
{
public:
    bool isEnabled() override { return true; }
    bool setEnabled(bool) override { return true; }
};
// Stands in for the system window. The two callbacks passed to start() are dropped, so they are
// not called from here.
class NoWindow final : public AssistantWindow
{
public:
    void start(std::function<void()>, std::function<void()>) override { }
    void stop() override { }
    void showCompact() override { }
    void showPanel(QSize) override { }
    void showFloating(QSize) override { }
    void hide() override { }
    void quit() override { }
};

// The state the data is shown in. query() and listValue() each turn it into the form their kind of
// provider needs.
enum class Fill { loading, error, empty, full };

// The title is read as UTF-8 because it holds accented letters, while ids are plain ASCII. Tasks
// can have their status changed unless the last argument says otherwise.
Task task(const char *id, const char *title, TaskPriority priority, TaskStatus status, std::optional<QDateTime> due,
    bool canChange = true)
{
    Task t;
    t.id = QString::fromLatin1(id);
    t.title = QString::fromUtf8(title);
    t.priority = priority;
    t.status = status;
    t.dueAt = std::move(due);
    t.canChangeStatus = canChange;
    return t;
}

// Covers the cases a row has to show: overdue since yesterday at 17:00, completed, in progress
// with a long title, no due date, a status that may not be changed, and a date six days ahead. The
// overdue task must stay first, because the task dialog takes front().
std::vector<Task> sampleTasks(const QDateTime &now)
{
    const QDate today = now.date();
    return {
        task("t1", "Revisar las facturas de marzo", TaskPriority::high, TaskStatus::pending,
            QDateTime(today.addDays(-1), QTime(17, 0))),
        task("t2", "Limpiar el horno grande", TaskPriority::medium, TaskStatus::completed, std::nullopt),
        task("t3", "Preparar el pedido del colegio San Jorge: 120 bocadillos y 40 bandejas de bollería",
            TaskPriority::high, TaskStatus::inProgress, QDateTime(today, QTime(18, 30))),
        task("t4", "Inventario de envases", TaskPriority::low, TaskStatus::pending, std::nullopt),
        task("t5", "Llamar al proveedor de harina", TaskPriority::medium, TaskStatus::pending,
            QDateTime(today.addDays(1), QTime(10, 15)), false),
        task("t6", "Actualizar la carta de temporada", TaskPriority::low, TaskStatus::pending,
            QDateTime(today.addDays(6), QTime(12, 0))),
    };
}

// An online meeting gets a link ending in its id as location, the others a room name. For m1 the
// link therefore ends in m1.
Meeting meeting(const char *id, const char *title, QDateTime start, bool online)
{
    Meeting m;
    m.id = QString::fromLatin1(id);
    m.title = QString::fromUtf8(title);
    m.startsAt = std::move(start);
    m.isVirtual = online;
    m.location = online ? QStringLiteral("https://meet.example.com/") + m.id : QStringLiteral("Obrador");
    m.organizer = { QStringLiteral("u-ana"), QStringLiteral("Ana Pérez") };
    return m;
}

// The first meeting starts 25 minutes after now, which matches the text of the meeting notice in
// notices(), so the two must change together. The meeting form also takes this one through
// front(). The others have fixed hours on days counted from today.
std::vector<Meeting> sampleMeetings(const QDateTime &now)
{
    const QDate today = now.date();
    return {
        meeting("m1", "Repaso de pedidos del día", now.addSecs(25 * 60), true),
        meeting("m2", "Planificación de la campaña de primavera", QDateTime(today, QTime(16, 0)), true),
        meeting("m3", "Visita del inspector de sanidad", QDateTime(today.addDays(1), QTime(11, 30)), false),
        meeting("m4", "Formación: nueva amasadora", QDateTime(today.addDays(3), QTime(8, 0)), false),
        meeting("m5", "Cierre del mes con la gestoría", QDateTime(today.addDays(8), QTime(13, 0)), true),
        meeting("m6", "Cena de equipo", QDateTime(today.addDays(12), QTime(21, 0)), false),
    };
}

std::vector<Conversation> sampleConversations()
{
    // A null last message leaves lastMessage untouched, which gives the list a conversation with
    // no text yet.
    auto c = [](const char *id, const char *name, const char *last, qint64 unread) {
        Conversation x;
        x.personId = QString::fromLatin1(id);
        x.displayName = QString::fromUtf8(name);
        if (last)
            x.lastMessage = QString::fromUtf8(last);
        x.unread = unread;
        x.role = QStringLiteral("employee");
        return x;
    };
    // The unread counts add up to 2 + 1 + 0 = 3, the same number panelWorld() gives the unread
    // messages provider.
    return { c("u-ana", "Ana Pérez", "¿Puedes pasar por la oficina a las 12?", 2),
        c("u-carla", "Carla Méndez", "Ya he dejado las bandejas listas", 1), c("u-dani", "Daniel Ruiz", nullptr, 0) };
}

// One reminder, three hours after now, that does not repeat.
std::vector<Reminder> sampleReminders(const QDateTime &now)
{
    Reminder r;
    r.id = QStringLiteral("r1");
    r.text = QStringLiteral("Encargar la levadura fresca");
    r.remindAt = now.addSecs(3 * 3600);
    r.repeat = QStringLiteral("none");
    return { r };
}

// Overrides a query provider for the wanted state. Loading and error need a factory, because they
// depend on a task that hangs or throws; empty and full are plain values. The value argument is
// used only for full. For empty, T {} is an empty list, or 0 for the unread count.
template<typename T>
Override query(const QueryProvider<T> &provider, Fill fill, T value)
{
    switch (fill) {
    case Fill::loading:
        return overrideWith(provider, typename QueryProvider<T>::Factory([](Ref) { return never<T>(); }));
    case Fill::error:
        return overrideWith(provider, typename QueryProvider<T>::Factory([](Ref) { return refused<T>(); }));
    case Fill::empty:
        return overrideWithValue(provider, T {});
    case Fill::full:
        break;
    }
    return overrideWithValue(provider, std::move(value));
}

// The counterpart of query() for controllers, which take their state as a finished value instead
// of a task. The type of items is taken from what Value().value() returns, with the reference
// removed, so one template serves both tasks and meetings.
template<typename Value>
Value listValue(Fill fill, typename std::decay_t<decltype(std::declval<Value>().value())> items)
{
    switch (fill) {
    case Fill::loading:
        return Value::loading();
    case Fill::error:
        // Carries the same code and text as refused(), so a failed controller and a failed query
        // give the panel the same message.
        return Value::failure(std::make_exception_ptr(
            ApiFailure(QStringLiteral("server_unavailable"), QStringLiteral("No se pudo conectar con el servicio."))));
    case Fill::empty:
        return Value::data({});
    case Fill::full:
        break;
    }
    return Value::data(std::move(items));
}

// Builds the container for one picture. The fill applies to tasks, meetings, unread count and
// conversations. Reminders have only two states: the sample for full and an empty list for the
// other three, so they neither hang nor fail.
std::unique_ptr<ProviderContainer> panelWorld(Fill fill, const QDateTime &now)
{
    auto api = std::make_shared<ApiClient>(std::make_shared<QNetworkAccessManager>(), QStringLiteral("http://127.0.0.1:9"));
    // Built once and then captured by value in the factories below. Whatever view a controller is
    // made for, it starts with this same list.
    const auto tasks = listValue<TasksController::Value>(fill, sampleTasks(now));
    const auto meetings = listValue<MeetingsController::Value>(fill, sampleMeetings(now));
    std::vector<Override> o {
        overrideWithValue(apiClientProvider, api),
        overrideWithValue(tokenStoreProvider,
            std::shared_ptr<TokenStore>(std::make_shared<MemoryTokenStore>(QStringLiteral("tok")))),
        overrideWithValue(preferencesStoreProvider, std::shared_ptr<PreferencesStore>(std::make_shared<MemoryPreferencesStore>())),
        overrideWithValue(freshSignInProvider, std::make_shared<FreshSignIn>()),
        overrideWithValue(presenceProbeProvider, std::shared_ptr<PresenceProbe>(std::make_shared<NotBusy>())),
        overrideWithValue(soundPlayerProvider, std::shared_ptr<SoundPlayer>(std::make_shared<Silent>())),
        overrideWithValue(launchServiceProvider, std::shared_ptr<LaunchService>(std::make_shared<Off>())),
        overrideWithValue(assistantWindowProvider, std::shared_ptr<AssistantWindow>(std::make_shared<NoWindow>())),
        // Controllers that hold their state and never ask the service.
        overrideFamily(tasksControllerProvider,
            std::function<std::shared_ptr<TasksController>(Ref &, const TaskView &)>(
                [tasks](Ref &ref, const TaskView &view) { return std::make_shared<TasksController>(ref, view, tasks); })),
        overrideFamily(meetingsControllerProvider,
            std::function<std::shared_ptr<MeetingsController>(Ref &, const MeetingView &)>(
                [meetings](Ref &ref, const MeetingView &view) {
                    return std::make_shared<MeetingsController>(ref, view, meetings);
                })),
        query(unreadMessagesProvider, fill, qint64(3)),
        query(conversationsProvider, fill, sampleConversations()),
        overrideWithValue(remindersProvider, fill == Fill::full ? sampleReminders(now) : std::vector<Reminder> {}),
    };
    return std::make_unique<ProviderContainer>(std::move(o));
}

// A plain employee whose only permission is work.assigned.
Account employee()
{
    Account a;
    a.id = QStringLiteral("u-bruno");
    a.displayName = QStringLiteral("Bruno Díaz");
    a.role = QStringLiteral("employee");
    a.companyName = QStringLiteral("Panadería Sol");
    a.permissions = { QStringLiteral("work.assigned") };
    return a;
}

// Raises five notices of four kinds, in this order. The last text is far longer than the others,
// to show how a long one is laid out. The sound asked for goes to the silent player.
void notices(AssistantController &assistant)
{
    const std::pair<MascotEvent, const char *> raised[] = {
        { MascotEvent::message, "Carla Méndez te ha escrito" },
        { MascotEvent::meeting, "«Repaso de pedidos del día» empieza en 25 minutos" },
        { MascotEvent::task, "Nueva tarea: Revisar las facturas de marzo" },
        { MascotEvent::reminder, "Encargar la levadura fresca" },
        { MascotEvent::task, "Nueva tarea: Preparar el pedido del colegio San Jorge: 120 bocadillos y 40 bandejas de bollería variada para el viernes" },
    };
    for (const auto &[event, text] : raised)
        assistant.notify(makeNotice(event, QString::fromUtf8(text)), KivoSound::task);
}

} // namespace

// Four tabs times four states give sixteen pictures, named by tab and state, such as tasks-loading
// or notices-full. Two pictures with something over the panel follow.
KIVO_GALLERY_PAGE("assistant_compact_panel")
{
    const std::pair<Fill, const char *> fills[] = {
        { Fill::loading, "loading" }, { Fill::error, "error" }, { Fill::empty, "empty" }, { Fill::full, "full" } };
    const std::pair<AssistantTab, const char *> tabs[] = { { AssistantTab::tasks, "tasks" },
        { AssistantTab::meetings, "meetings" }, { AssistantTab::messages, "messages" },
        { AssistantTab::notifications, "notices" } };
    for (const auto &[tab, tabName] : tabs) {
        for (const auto &[fill, fillName] : fills) {
            auto world = panelWorld(fill, g.clock().now());
            QWidget *w = g.window(QSize(430, 620));
            world->attachTo(w);
            // The host keeps the assistant for as long as the window lives.
            Subscription keep = world->watch(assistantControllerProvider, [](const AssistantState &) { });
            auto assistant = world->notifier(assistantControllerProvider);
            // The tab is chosen before the panel is built, so the panel is first laid out on that
            // tab.
            assistant->selectTab(tab);
            // Notices live in the assistant controller and not in an overridden provider, so they
            // are raised by hand, and only for full. In the other three states the notices tab has
            // none from here.
            if (fill == Fill::full)
                notices(*assistant);
            auto *l = new QVBoxLayout(w);
            l->setContentsMargins(0, 0, 0, 0);
            l->addWidget(new CompactPanel(*world, employee(), w));
            w->show();
            g.advance(400ms);
            g.capture(QString::fromLatin1(tabName) + QLatin1Char('-') + QLatin1String(fillName), w);
            // The watch ends here, while the container it belongs to still exists; the container
            // goes at the end of this turn of the loop.
            keep.cancel();
        }
    }

    // The panel over a full world in a window of its own, with something over it.
    struct Shown
    {
        std::unique_ptr<ProviderContainer> world;
        QWidget *window = nullptr;
        CompactPanel *panel = nullptr;
        Subscription keep;
    };
    // Repeats the steps of the loop above for the full state, but without choosing a tab or
    // raising notices.
    auto shownPanel = [&g] {
        Shown s;
        s.world = panelWorld(Fill::full, g.clock().now());
        s.window = g.window(QSize(430, 620));
        s.world->attachTo(s.window);
        s.keep = s.world->watch(assistantControllerProvider, [](const AssistantState &) { });
        auto *l = new QVBoxLayout(s.window);
        l->setContentsMargins(0, 0, 0, 0);
        s.panel = new CompactPanel(*s.world, employee(), s.window);
        l->addWidget(s.panel);
        s.window->show();
        return s;
    };

    // A task's details over the panel.
    {
        Shown shown = shownPanel();
        auto *panel = shown.panel;
        QWidget *w = shown.window;
        // Copies the first sample out of a temporary list, so the task is still there after the
        // list has gone and can be given a description.
        Task overdue = sampleTasks(g.clock().now()).front();
        overdue.description = QStringLiteral("Comprobar las cifras con la gestoría antes del cierre del trimestre.");
        auto *dialog = new CompactTaskDialog(overdue);
        // The coroutine waits until the dialog closes, so it is launched on its own and the page
        // goes on to advance the clock and capture while the dialog is open. The result is not
        // needed.
        launch([panel, dialog]() -> QCoro::Task<> { (void)co_await DialogHost::of(panel)->show(dialog); });
        g.advance(600ms);
        g.capture(QStringLiteral("task-dialog"), w);
        shown.keep.cancel();
    }

    // A meeting's form opened from its details, and the date picker of its start over it.
    {
        Shown shown = shownPanel();
        auto *panel = shown.panel;
        QWidget *w = shown.window;
        // Filled from the first sample meeting, the one 25 minutes ahead, so the form opens on an
        // existing meeting.
        auto *form = new MeetingFormDialog(*shown.world, QStringLiteral("u-ana"), {}, sampleMeetings(g.clock().now()).front());
        launch([panel, form]() -> QCoro::Task<> { (void)co_await DialogHost::of(panel)->show(form); });
        // The form needs time to open before its button is clicked, and the date picker needs its
        // own time before the capture.
        g.advance(400ms);
        form->startButton()->click();
        g.advance(400ms);
        g.capture(QStringLiteral("meeting-date-picker"), w);
        shown.keep.cancel();
    }
}
