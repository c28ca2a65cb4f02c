// The floating assistant's island look: the greeting, the notice card and the panel. The frame is
// dark in both themes; the glow around it follows the theme.
#include "SceneKit.h"
#include "app/ItemScreens.h"
#include "core/async/Launch.h"
#include "core/widgets/ConfirmDialog.h"
#include "core/widgets/DateTimePickers.h"
#include "core/widgets/DialogHost.h"

#include "core/motion/MotionSettings.h"
#include "core/platform/LaunchService.h"
#include "core/platform/PresenceProbe.h"
#include "features/assistant/application/AssistantController.h"
#include "features/assistant/application/AssistantWindow.h"
#include "features/assistant/application/SoundPlayer.h"
#include "features/assistant/data/MemoryPreferencesStore.h"
#include "features/assistant/presentation/IslandGreeting.h"
#include "features/assistant/presentation/IslandNotice.h"
#include "features/assistant/presentation/IslandPanel.h"
#include "features/auth/application/FreshSignIn.h"
#include "features/meetings/application/MeetingsController.h"
#include "features/meetings/presentation/MeetingDetailDialog.h"
#include "features/meetings/presentation/MeetingFormDialog.h"
#include "features/meetings/presentation/MeetingsScreen.h"
#include "features/messages/application/ThreadController.h"
#include "features/messages/presentation/ConversationList.h"
#include "features/personal/data/PersonalApi.h"
#include "features/personal/presentation/CalendarScreen.h"
#include "features/reminders/data/RemindersApi.h"
#include "features/shell/presentation/ShellScreens.h"
#include "features/team/application/TeamController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

using namespace kivo;
using namespace kivo::gallery;
using namespace kivo::gallery::teamwork;
using namespace std::chrono_literals;

namespace {

// Drops the sound, so a scene that triggers one stays quiet.
class SilentPlayer final : public SoundPlayer
{
public:
    void play(KivoSound) override { }
};
// Reports an idle user on whatever machine draws the pictures, so the result does not depend on
// what else is running there.
class IdleProbe final : public PresenceProbe
{
public:
    bool isBusy() override { return false; }
};
// Touches no system setting. setEnabled ignores its argument, so isEnabled still answers true
// after a request to turn it off.
class StillLaunch final : public LaunchService
{
public:
    bool isEnabled() override { return true; }
    bool setEnabled(bool) override { return true; }
};
// Ignores the controller's requests to show, hide or quit, because the page puts the panel into a
// gallery window itself. The two callbacks given to start() are dropped and so never run.
class StillWindow final : public AssistantWindow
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

// Wraps a view in a window without margins, so the view fills the given size. The container is
// optional because the greeting and the notice are built without one. It is not owned here: the
// caller keeps it alive while the window is in use. The view becomes a child of the window, so
// deleting the window deletes both.
QWidget *place(Context &g, QSize size, QWidget *view, ProviderContainer *container = nullptr)
{
    QWidget *w = g.window(size);
    if (container)
        container->attachTo(w);
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(view);
    w->show();
    return w;
}

Conversation person(const char *id, const char *name, const char *role, qint64 unread, const char *last)
{
    Conversation c;
    c.personId = QString::fromLatin1(id);
    c.displayName = QString::fromUtf8(name);
    c.role = QString::fromLatin1(role);
    c.unread = unread;
    c.lastMessage = QString::fromUtf8(last);
    return c;
}

// The unread counts add up to 2 + 1 + 0 + 0 = 3, the number panelScene gives to
// unreadMessagesProvider; change them together. Bruno comes first, and the thread picture clicks
// the first row of the list.
std::vector<Conversation> inbox()
{
    return { person("u-bruno", "Bruno Díaz", "employee", 2, "¿Abrimos mañana a las ocho?"),
        person("u-carla", "Carla Méndez", "manager", 1, "Te dejo el pedido de harina en la mesa."),
        person("u-luis", "Luis & Hijos", "employee", 0, "Gracias, ya está."),
        person("u-marta", "Marta Gil", "employee", 0, "Mañana llego un poco más tarde.") };
}

// Messages run from oldest to newest and are timed back from now: with the clock at 12:00 they
// were written at 11:10, 11:18 and 11:48. They are marked as read, so the thread itself adds
// nothing unread.
std::vector<ChatMessage> thread()
{
    const QDateTime now = Scheduler::current().now();
    auto message = [&](const char *id, bool mine, const char *text, int minutesAgo) {
        ChatMessage m;
        m.id = QString::fromLatin1(id);
        m.mine = mine;
        m.body = QString::fromUtf8(text);
        m.createdAt = now.addSecs(-60 * minutesAgo);
        m.read = true;
        return m;
    };
    return { message("m1", false, "Buenos días, ¿abrimos mañana a las ocho?", 50),
        message("m2", true, "Sí, a las ocho. Yo llevo las llaves.", 42),
        message("m3", false, "Perfecto. Preparo la masa madre esta tarde.", 12) };
}

// day counts from today, not from the start of a month: 0 is today and 2 the day after tomorrow.
// The end is 45 minutes after the start, so 12:30 runs to 13:15.
Meeting meeting(const char *id, const char *title, int day, int hour, int minute, const char *location)
{
    Meeting m;
    m.id = QString::fromLatin1(id);
    m.title = QString::fromUtf8(title);
    m.startsAt = QDateTime(Scheduler::current().now().date().addDays(day), QTime(hour, minute));
    m.endsAt = m.startsAt.addSecs(45 * 60);
    m.location = QString::fromUtf8(location);
    m.reminderMinutes = 15;
    // The same id as in accountFor(), which makes the viewing account the organizer of these
    // meetings.
    m.organizer = { QStringLiteral("u-ana"), QStringLiteral("Ana Pérez"), std::nullopt };
    return m;
}

// The flags do not map to sections one to one. chat grants the work.assigned permission, while the
// section named "chat" comes from assistant; calendar adds its own section. personal adds
// personal.tools and also changes the space. So (false, true, true, true) gives home, chat and
// calendar with personal.tools alone.
Account accountFor(bool chat, bool assistant, bool calendar, bool personal = false)
{
    Account a;
    a.id = QStringLiteral("u-ana");
    a.displayName = QStringLiteral("Ana Pérez");
    a.role = QStringLiteral("owner");
    a.firstRelease = true;
    a.experience = QStringLiteral("business");
    a.space = personal ? QStringLiteral("personal") : QStringLiteral("company");
    a.sections = { QStringLiteral("home") };
    if (chat)
        a.permissions.insert(QStringLiteral("work.assigned"));
    if (personal)
        a.permissions.insert(QStringLiteral("personal.tools"));
    if (assistant)
        a.sections.insert(QStringLiteral("chat"));
    if (calendar)
        a.sections.insert(QStringLiteral("calendar"));
    return a;
}

std::unique_ptr<ProviderContainer> panelScene(AssistantTab last, bool noPeople = false)
{
    using Meetings = MeetingsController::Value;
    const Meetings meetings = Meetings::data({ meeting("m1", "Reunión semanal del equipo", 0, 12, 30, "Obrador"),
        meeting("m2", "Videollamada con el proveedor de café", 2, 9, 0, "https://meet.demo.kivo/cafe"),
        meeting("m3", "Cata de panes nuevos", 5, 17, 0, "Tienda") });
    const std::vector<CalendarEvent> events { { "e1", "Cena con Lucía", "event",
                                                  QDateTime(Scheduler::current().now().date(), QTime(20, 0)) },
        { "e2", "Repaso de contabilidad", "study", QDateTime(Scheduler::current().now().date().addDays(2), QTime(17, 0)) } };
    // Built once and copied into the factory below, so whichever conversation is opened shows
    // these three messages.
    const std::vector<ChatMessage> messages = thread();
    SoundPreferences prefs = SoundPreferences::defaults;
    auto c = sceneContainer({
        overrideWith(conversationsProvider, [noPeople](Ref) -> QCoro::Task<std::vector<Conversation>> {
            // There is no await in the body, so the load finishes with its first run and the list
            // is there without a loading phase.
            co_return noPeople ? std::vector<Conversation> {} : inbox();
        }),
        overrideWithValue(unreadMessagesProvider, qint64(3)),
        overrideFamily(threadControllerProvider,
            std::function<std::shared_ptr<ThreadController>(Ref &, const QString &)>([messages](Ref &ref, const QString &id) {
                // A separate controller for each conversation id, started with its data already
                // loaded.
                return std::make_shared<ThreadController>(ref, id, ThreadController::Value::data(messages));
            })),
        overrideFamily(meetingsControllerProvider,
            std::function<std::shared_ptr<MeetingsController>(Ref &, const MeetingView &)>(
                [meetings](Ref &ref, const MeetingView &view) { return std::make_shared<MeetingsController>(ref, view, meetings); })),
        overrideWith(teamControllerProvider,
            [](Ref &ref) { return std::make_shared<TeamController>(ref, TeamController::Value::loading()); }),
        overrideWithValue(remindersProvider, std::vector<Reminder> {}),
        overrideWithValue(eventsProvider, events),
        overrideWithValue(preferencesStoreProvider, std::shared_ptr<PreferencesStore>(std::make_shared<MemoryPreferencesStore>(prefs))),
        overrideWithValue(freshSignInProvider, std::make_shared<FreshSignIn>()),
        overrideWithValue(presenceProbeProvider, std::shared_ptr<PresenceProbe>(std::make_shared<IdleProbe>())),
        overrideWithValue(soundPlayerProvider, std::shared_ptr<SoundPlayer>(std::make_shared<SilentPlayer>())),
        overrideWithValue(launchServiceProvider, std::shared_ptr<LaunchService>(std::make_shared<StillLaunch>())),
        overrideWithValue(assistantWindowProvider, std::shared_ptr<AssistantWindow>(std::make_shared<StillWindow>())),
    });
    c->notifier(assistantControllerProvider)->selectTab(last);
    return c;
}

// Registers how the calendar and meetings screens are built from their arguments, so that the
// panel can show them by argument type. Call it with a ScopedShellScreens already in scope, as
// island_panel does.
void installScreens()
{
    ShellScreens::install<CalendarScreenArgs>([](ProviderContainer &c, const CalendarScreenArgs &a, QWidget *parent)
                                                  -> QWidget * { return new CalendarScreen(c, a.study, parent); });
    ShellScreens::install<MeetingsScreenArgs>([](ProviderContainer &c, const MeetingsScreenArgs &a, QWidget *parent) -> QWidget * {
        return new MeetingsScreen(c, a.account, meetingViewOf(a.view), a.title, a.agenda, a.openForm, parent);
    });
}

} // namespace

KIVO_GALLERY_PAGE("island_greeting")
{
    g.clock().setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    // Each time gets a new greeting, so the number is its age in the picture and not a step on
    // from the one before. The name is padded to four digits: 145 gives at_0145, which keeps the
    // files in time order.
    for (int ms : { 0, 145, 380, 629, 726, 2000, 4404, 4550, 4700 }) {
        // The spaces before, inside and after the name are deliberate input: the picture shows
        // what the greeting makes of them.
        auto *greeting = new IslandGreeting(QStringLiteral(" Ana María  López "), g.clock().now(), [] { });
        QWidget *w = place(g, QSize(440, 132), greeting);
        g.advance(std::chrono::milliseconds(ms));
        g.capture(QStringLiteral("at_%1").arg(ms, 4, 10, QLatin1Char('0')), w);
    }
    {
        // Moves the clock to 22:30 for the rest of the page. It is not set back, so the reduced
        // motion pictures below are evening greetings too.
        g.clock().setNow(QDateTime(QDate(2026, 3, 2), QTime(22, 30)));
        auto *greeting = new IslandGreeting(QStringLiteral("Maximiliano Fernández de la Vega"), g.clock().now(), [] { });
        QWidget *w = place(g, QSize(440, 132), greeting);
        g.advance(1500ms);
        g.capture(QStringLiteral("night_long_name"), w);
    }
    // Holds until the end of the page, so it has to stay below the pictures that need full motion.
    ScopedMotionSettings reduced(true);
    for (int ms : { 100, 1500 }) {
        auto *greeting = new IslandGreeting(QStringLiteral("Ana"), g.clock().now(), [] { });
        QWidget *w = place(g, QSize(440, 132), greeting);
        g.advance(std::chrono::milliseconds(ms));
        g.capture(QStringLiteral("reduced_%1").arg(ms), w);
    }
}

KIVO_GALLERY_PAGE("island_notice")
{
    QString longText;
    // Each sentence ends in a space, so the six copies join into one long paragraph without words
    // running together.
    for (int i = 0; i < 6; ++i)
        longText += QStringLiteral("La reunión con el proveedor de harina se ha movido a las doce y media. ");
    struct Shot
    {
        const char *name;
        NoticePtr notice;
        bool snooze;
        int ms;
    };
    // The inventory notice appears at 200, 380 and 800 ms, which gives two moments of its entrance
    // and one at rest. The last entry passes a long title as well as the long text, so both have
    // to be fitted into the same 440 by 132 window.
    const Shot shots[] = {
        { "entering_200", makeNotice(MascotEvent::task, QStringLiteral("Revisar el inventario de la semana")), true, 200 },
        { "entering_380", makeNotice(MascotEvent::task, QStringLiteral("Revisar el inventario de la semana")), true, 380 },
        { "rest_snooze", makeNotice(MascotEvent::meeting, QStringLiteral("Reunión semanal del equipo a las 12:30"), std::nullopt, QStringLiteral("n1")), true, 800 },
        { "rest_no_snooze", makeNotice(MascotEvent::task, QStringLiteral("Revisar el inventario de la semana")), false, 800 },
        { "rest_message", makeNotice(MascotEvent::message, QStringLiteral("Bruno: ¿abrimos mañana a las ocho?")), false, 800 },
        { "long_text", makeNotice(MascotEvent::meeting, longText, QStringLiteral("Un título larguísimo que no cabe en una sola línea del aviso")), true, 800 },
    };
    for (const Shot &s : shots) {
        // No snooze is passed as an empty std::function and not as a callable that does nothing:
        // an empty one tests false, which is how the card can tell the two apart.
        auto *card = new IslandNotice(s.notice, [] { }, [] { }, [] { }, s.snooze ? std::function<void()>([] { }) : std::function<void()>());
        QWidget *w = place(g, QSize(440, 132), card);
        g.advance(std::chrono::milliseconds(s.ms));
        g.capture(QString::fromLatin1(s.name), w);
    }
    {
        auto *card = new IslandNotice(makeNotice(MascotEvent::reminder, QStringLiteral("Pagar el gas")), [] { }, [] { }, [] { }, {});
        QWidget *w = place(g, QSize(440, 132), card);
        g.advance(800ms);
        // Found by object name, so renaming the button in the card means renaming it here. The
        // click comes after 800 ms, when the card is at rest, and the picture 100 ms later catches
        // it on its way out.
        card->findChild<QAbstractButton *>(QStringLiteral("islandNoticeClose"))->click();
        g.advance(100ms);
        g.capture(QStringLiteral("leaving_100"), w);
    }
}

// The scope object comes first, so the screens registered by installScreens() are tied to this
// page.
KIVO_GALLERY_PAGE("island_panel")
{
    ScopedShellScreens screens;
    installScreens();
    // Entries are filled by position, and the last three fields have defaults. To set noPeople an
    // entry must also spell out thread and ms, as chat_empty does with false and 2400.
    struct Shot
    {
        const char *name;
        Account account;
        AssistantTab last;
        bool thread = false;
        int ms = 900;
        bool noPeople = false;
    };
    const Shot shots[] = {
        { "chat", accountFor(true, true, true), AssistantTab::messages },
        { "chat_thread", accountFor(true, true, true), AssistantTab::messages, true },
        // At rest, the floating mascot of the empty list on its box: no box may show.
        { "chat_empty", accountFor(true, true, true), AssistantTab::messages, false, 2400, true },
        { "assistant", accountFor(true, true, true), AssistantTab::tasks, false, 900 },
        { "calendar_agenda", accountFor(true, true, true), AssistantTab::meetings },
        { "calendar_personal", accountFor(false, true, true, true), AssistantTab::meetings },
        { "no_tabs", accountFor(false, false, false), AssistantTab::tasks },
        { "entering_300", accountFor(true, true, true), AssistantTab::tasks, false, 300 },
        { "entering_400", accountFor(true, true, true), AssistantTab::messages, false, 400 },
    };
    // A new container for each picture keeps a tab choice or an opened thread from reaching the
    // next one.
    for (const Shot &s : shots) {
        auto c = panelScene(
            s.last == AssistantTab::tasks && std::string(s.name) == "assistant" ? AssistantTab::tasks : s.last, s.noPeople);
        auto *panel = new IslandPanel(*c, s.account, [] { }, [] { });
        QWidget *w = place(g, QSize(560, 640), panel, c.get());
        // This entry reaches its tab by a click on the tab button instead of by the stored choice
        // alone. The click comes 100 ms in, so the picture is taken at 1000 ms and not at 900.
        if (std::string(s.name) == "assistant") {
            g.advance(100ms);
            for (QAbstractButton *b : panel->findChildren<QAbstractButton *>())
                if (b->objectName() == QLatin1String("islandTab_1"))
                    b->click();
        }
        g.advance(std::chrono::milliseconds(s.ms));
        if (s.thread) {
            // Opens the first conversation with a real press and release at the centre of its row.
            // The events go to the viewport because that is the widget in which an item view
            // receives its mouse input. The picture is then taken at 900 + 600 = 1500 ms.
            if (auto *list = panel->findChild<ConversationList *>()) {
                const QPointF at(list->rowRect(0).center());
                const QPointF global = list->view()->viewport()->mapToGlobal(at);
                QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, {});
                // The button state on a release is the one after it, so no button is held here,
                // unlike in the press.
                QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, {});
                // sendEvent delivers at once and does not take ownership, so events on the stack
                // will do; postEvent would need them on the heap.
                QApplication::sendEvent(list->view()->viewport(), &press);
                QApplication::sendEvent(list->view()->viewport(), &release);
            }
            g.advance(600ms);
        }
        g.capture(QString::fromLatin1(s.name), w);
    }
    // A meeting's detail and a confirmation opened from the agenda: inside the frame, dark, with the
    // scrim on the frame only.
    for (const char *name : { "calendar_meeting_detail", "calendar_confirm" }) {
        auto c = panelScene(AssistantTab::meetings);
        auto *panel = new IslandPanel(*c, accountFor(true, true, true), [] { }, [] { });
        QWidget *w = place(g, QSize(560, 640), panel, c.get());
        g.advance(900ms);
        // A guarded pointer, because the coroutine below holds it across an await that may outlast
        // the panel; it turns null if the body is destroyed.
        QPointer<QWidget> over = panel->body();
        if (std::string(name) == "calendar_meeting_detail") {
            auto *dialog = new MeetingDetailDialog(meeting("m1", "Reunión semanal del equipo", 0, 12, 30, "Obrador"));
            // Launched and not awaited: show() finishes when the dialog is answered, and nobody
            // answers it here. The page has to go on and take the picture while the dialog is
            // open.
            launch([over, dialog]() -> QCoro::Task<> { (void)co_await DialogHost::of(over)->show(dialog); });
        } else {
            launch([over]() -> QCoro::Task<> {
                (void)co_await ConfirmDialog::ask(over,
                    ConfirmDialog::Texts { QStringLiteral("Cancelar reunión"),
                        QStringLiteral("Se cancelará \"Reunión semanal del equipo\" para todos los participantes."),
                        QStringLiteral("Volver"), QStringLiteral("Cancelar reunión"), QSize(150, 44) });
            });
        }
        // Time for the dialog or the confirmation to come in over an agenda that has been up for
        // 900 ms.
        g.advance(400ms);
        g.capture(QString::fromLatin1(name), w);
    }
    // "Programar" → "Inicio" from the agenda: the form and its date picker inside the frame, in its
    // dark theme whatever the app's theme.
    {
        auto c = panelScene(AssistantTab::meetings);
        auto *panel = new IslandPanel(*c, accountFor(true, true, true), [] { }, [] { });
        QWidget *w = place(g, QSize(560, 640), panel, c.get());
        g.advance(900ms);
        QPointer<QWidget> over = panel->body();
        auto *form = new MeetingFormDialog(*c, QStringLiteral("u-ana"), {}, std::nullopt);
        // The form stays open behind this launch, which lets the page press its buttons and step
        // through both pickers in one window.
        launch([over, form]() -> QCoro::Task<> { (void)co_await DialogHost::of(over)->show(form); });
        g.advance(400ms);
        form->startButton()->click();
        g.advance(400ms);
        // Kept as a pixmap because the same window moves on to the time picker before anything is
        // handed to the gallery.
        QPixmap datePicker = w->grab();
        // Then its time.
        if (auto *picker = qobject_cast<DatePickerDialog *>(DialogHost::of(over)->topDialog()))
            picker->acceptButton()->click();
        // Longer than the 400 ms used for a single dialog, since here the date picker leaves and
        // the time picker follows it.
        g.advance(600ms);
        QPixmap timePicker = w->grab();
        // Both pictures are already copied, so the window can go. It is deleted while c is still
        // alive, since the panel inside refers to that container.
        delete w;
        for (const auto &[name, shot] : { std::pair { "calendar_date_picker", datePicker }, std::pair { "calendar_time_picker", timePicker } }) {
            // A grabbed picture needs a widget to carry it, because shot() takes one. The stage
            // has the size of the panel window, 560 by 640, so the picture is shown at its own
            // scale.
            auto *label = new QLabel;
            label->setPixmap(shot);
            g.shot(QString::fromLatin1(name), label, Context::Stage { QSize(560, 640), 0, false });
        }
    }
    {
        auto c = panelScene(AssistantTab::messages);
        auto *panel = new IslandPanel(*c, accountFor(true, true, true), [] { }, [] { });
        QWidget *w = place(g, QSize(560, 640), panel, c.get());
        g.advance(900ms);
        panel->openSettingsMenu();
        g.advance(300ms);
        // The menu is a popup window of its own: drawn into the picture where it opened.
        QPixmap shot = w->grab();
        // The menu position is on the screen and the picture starts at the window's corner, so
        // that corner is subtracted: a window at (100, 50) and a menu at (400, 90) put the menu at
        // (300, 40). The painter ends with this block, before the label takes the pixmap.
        if (QMenu *menu = panel->openMenu()) {
            QPainter p(&shot);
            p.drawPixmap(menu->pos() - w->mapToGlobal(QPoint(0, 0)), menu->grab());
        }
        auto *label = new QLabel;
        label->setPixmap(shot);
        // Closed before its window is deleted, so the popup is not left open over the next
        // picture. The panel is asked again because the menu may have gone in the meantime.
        if (QMenu *menu = panel->openMenu())
            menu->close();
        delete w;
        g.shot(QStringLiteral("settings_menu"), label, Context::Stage { QSize(560, 640), 0, false });
    }
}
