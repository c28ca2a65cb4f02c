/*
 * Draws gallery pictures of the meetings list, the agenda, the meeting dialogs and the reminders
 * section from fixed sample data. A page fills a Scene, containerFor turns it into a
 * ProviderContainer whose providers answer with that data, and screenShot, dialogShot or the page
 * itself puts the widgets in a gallery window, moves time on and captures. Each picture gets its
 * own container, attached to the window before time is advanced. Sample ids such as u-ana and
 * u-bruno tie the account, the team and the meetings together, so a change in one place has to be
 * carried to the others.
 */
#include "Gallery.h"

#include "core/async/Launch.h"
#include "core/network/ApiFailure.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/FilterChip.h"
#include "core/widgets/KivoTextField.h"
#include "features/auth/domain/Account.h"
#include "features/meetings/application/MeetingsController.h"
#include "features/meetings/presentation/MeetingDetailDialog.h"
#include "features/meetings/presentation/MeetingFormDialog.h"
#include "features/meetings/presentation/MeetingsScreen.h"
#include "features/reminders/data/RemindersApi.h"
#include "features/reminders/presentation/RemindersSection.h"
#include "features/session/data/MemoryTokenStore.h"
#include "features/session/data/TokenStoreProvider.h"
#include "features/tasks/presentation/PeopleChooser.h"
#include "features/team/application/TeamController.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace kivo;
using namespace kivo::gallery;
using namespace std::chrono_literals;

namespace {

const QList<int> widths { 1200, 390 };

// From 640 up the ending is _desktop, so 1200 gives _desktop and 390 gives _phone. It keeps the
// two captures of one scene apart.
QString suffix(int width)
{
    return width >= 640 ? QStringLiteral("_desktop") : QStringLiteral("_phone");
}

// A null response becomes an empty optional, meaning no answer at all; Carla is the participant
// left that way. Names go through fromUtf8 because they hold accents, while the ids are plain
// ASCII.
MeetingPerson person(const char *id, const char *name, const char *response = nullptr)
{
    return { QString::fromLatin1(id), QString::fromUtf8(name),
        response ? std::optional(QString::fromLatin1(response)) : std::nullopt };
}

Meeting meeting(const char *id, const char *title, QDateTime start, int minutes, bool isVirtual, const char *location,
    bool cancelled = false, bool canEdit = true, std::optional<QString> mine = std::nullopt)
{
    Meeting m;
    m.id = QString::fromLatin1(id);
    m.title = QString::fromUtf8(title);
    m.description = QStringLiteral("Turnos de la semana que viene y pedidos especiales.");
    m.startsAt = start;
    // With zero or negative minutes endsAt keeps its default. For m-1, 45 minutes from 09:30 give
    // an end at 10:15.
    if (minutes > 0)
        m.endsAt = start.addSecs(minutes * 60);
    m.isVirtual = isVirtual;
    m.location = QString::fromUtf8(location);
    m.cancelled = cancelled;
    m.reminderMinutes = 15;
    m.organizer = person("u-ana", "Ana Pérez");
    // One accepted, one without an answer and one declined, so a single detail picture holds the
    // three cases.
    m.participants = { person("u-bruno", "Bruno Díaz", "accepted"), person("u-carla", "Carla Méndez"),
        person("u-luis", "Luis & Hijos", "declined") };
    m.canEdit = canEdit;
    m.myResponse = std::move(mine);
    return m;
}

// Around the gallery clock, Monday 2 March 2026, 09:00.
std::vector<Meeting> sampleMeetings()
{
    // Offsets count days from this date, so it has to agree with the gallery clock: 3 gives 5
    // March for both m-3 and m-4, and 31 reaches 2 April. The order of the list matters too,
    // because the dialog pages pick entries by index.
    const QDate today(2026, 3, 2);
    auto at = [&](int days, int h, int min) { return QDateTime(today.addDays(days), QTime(h, min)); };
    return {
        meeting("m-1", "Reunión semanal del equipo", at(0, 9, 30), 45, false, "Obrador"),
        meeting("m-2", "Cata de los panes nuevos de masa madre de centeno y espelta con los clientes de siempre",
            at(1, 11, 0), 30, false, "Mostrador", false, false, QStringLiteral("accepted")),
        meeting("m-3", "Videollamada con el proveedor de café", at(3, 9, 0), 30, true, "https://meet.demo.kivo/cafe"),
        meeting("m-4", "Revisión del horario de verano", at(3, 16, 0), 60, false, "Oficina", true),
        meeting("m-5", "<b>Formación</b> de seguridad", at(10, 10, 0), 90, false, "Obrador"),
        meeting("m-6", "Auditoría trimestral", at(31, 9, 0), 120, true, "https://meet.demo.kivo/audit"),
    };
}

std::vector<Reminder> sampleReminders()
{
    // The first reminder falls later the same day and does not repeat. The second is on 7 March,
    // repeats weekly and has a text long enough to try the narrow width.
    const QDate today(2026, 3, 2);
    return { { QStringLiteral("r-1"), QStringLiteral("Llamar a la gestoría por el alquiler"), QDateTime(today, QTime(16, 0)),
                 QStringLiteral("none") },
        { QStringLiteral("r-2"), QStringLiteral("Sacar la basura de reciclaje y dejar los cartones plegados junto a la puerta"),
            QDateTime(today.addDays(5), QTime(21, 0)), QStringLiteral("weekly") } };
}

TeamData sampleTeam()
{
    // These ids repeat those of the meeting participants, and the meeting form page finds a chip
    // by one of them, so they must stay equal.
    auto member = [](const char *id, const char *name, const char *role) {
        Member m;
        m.id = QString::fromLatin1(id);
        m.username = m.id;
        m.displayName = QString::fromUtf8(name);
        m.role = QString::fromLatin1(role);
        m.active = true;
        return m;
    };
    TeamData d;
    d.members = { member("u-ana", "Ana Pérez", "owner"), member("u-bruno", "Bruno Díaz", "employee"),
        member("u-carla", "Carla Méndez", "manager"), member("u-luis", "Luis & Hijos", "employee") };
    return d;
}

Account owner()
{
    Account a;
    a.id = QStringLiteral("u-ana");
    a.displayName = QStringLiteral("Ana Pérez");
    a.role = QStringLiteral("owner");
    a.permissions = { QStringLiteral("meetings.schedule") };
    return a;
}

// An empty meetings optional means still loading, while an engaged but empty vector means loaded
// with nothing in it. A failure wins over both.
struct Scene
{
    std::optional<std::vector<Meeting>> meetings;
    std::exception_ptr failure;
    std::vector<Reminder> reminders;
};

std::unique_ptr<ProviderContainer> containerFor(const Scene &scene)
{
    using Value = MeetingsController::Value;
    // Failure is tested first, then data; a Scene with neither ends as loading. The dialog pages
    // pass a bare Scene {} and so get a loading list.
    const Value list = scene.failure ? Value::failure(scene.failure)
        : scene.meetings             ? Value::data(*scene.meetings)
                                     : Value::loading();
    // The factories below can run after this function has returned, so list and team are captured
    // by value. The meetings override hands out the same list whichever MeetingView is asked for.
    const TeamData team = sampleTeam();
    return std::make_unique<ProviderContainer>(std::vector<Override> {
        overrideWithValue(tokenStoreProvider, std::shared_ptr<TokenStore>(std::make_shared<MemoryTokenStore>())),
        overrideFamily(meetingsControllerProvider,
            std::function<std::shared_ptr<MeetingsController>(Ref &, const MeetingView &)>(
                [list](Ref &ref, const MeetingView &view) { return std::make_shared<MeetingsController>(ref, view, list); })),
        overrideWith(teamControllerProvider,
            [team](Ref &ref) { return std::make_shared<TeamController>(ref, TeamController::Value::data(team)); }),
        overrideWithValue(remindersProvider, scene.reminders),
    });
}

void screenShot(Context &g, const QString &name, const Scene &scene, bool agenda)
{
    for (int width : widths) {
        // A new container for each width keeps state left by the first picture out of the second.
        // Being a local, it lives until after the capture.
        auto container = containerFor(scene);
        auto *w = g.window(QSize(width, 900));
        container->attachTo(w);
        auto *layout = new QVBoxLayout(w);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new MeetingsScreen(*container, owner(), MeetingView::upcoming,
            agenda ? QStringLiteral("Agenda") : QStringLiteral("Próximas reuniones"), agenda, false));
        w->show();
        g.advance(1200ms);
        g.capture(name + suffix(width), w);
    }
}

// make runs once per width and must return a new dialog each time. It receives the container
// because the form needs one; the detail dialog ignores it.
template<typename Make>
void dialogShot(Context &g, const QString &name, const Scene &scene, Make make, int height = 860)
{
    for (int width : widths) {
        auto container = containerFor(scene);
        auto *w = g.window(QSize(width, height));
        container->attachTo(w);
        w->show();
        QWidget *dialog = make(*container);
        // Launched rather than awaited, so this function can go on to the capture while the dialog
        // is still open.
        launch([w, dialog]() -> QCoro::Task<> { (void)co_await DialogHost::of(w)->show(dialog); });
        g.advance(600ms);
        if (auto *form = qobject_cast<MeetingFormDialog *>(dialog))
            (void)form;
        g.capture(name + suffix(width), w);
    }
}

// Answers a save with a default ChangeOutcome and does nothing else, so a pressed save button
// stores no meeting.
MeetingFormDialog::OnSave noSave()
{
    return [](MeetingDraft) -> QCoro::Task<ChangeOutcome<>> { co_return ChangeOutcome<> {}; };
}

} // namespace

KIVO_GALLERY_PAGE("meetings_screen")
{
    Scene data;
    data.meetings = sampleMeetings();
    data.reminders = sampleReminders();
    screenShot(g, QStringLiteral("list"), data, false);
    Scene empty;
    // The empty vector has to be set: left unset, this scene would be drawn as loading.
    empty.meetings = std::vector<Meeting> {};
    empty.reminders = sampleReminders();
    screenShot(g, QStringLiteral("empty"), empty, false);
    screenShot(g, QStringLiteral("agenda"), data, true);
    screenShot(g, QStringLiteral("agenda_empty"), empty, true);
    Scene failed;
    failed.failure = std::make_exception_ptr(ApiFailure::serverUnavailable());
    failed.reminders = sampleReminders();
    screenShot(g, QStringLiteral("agenda_error"), failed, true);
}

KIVO_GALLERY_PAGE("meeting_detail")
{
    const auto meetings = sampleMeetings();
    // The meeting is copied into the inner lambda, which fits the make parameter of dialogShot and
    // can be called again for the second width.
    auto detail = [](const Meeting &m) { return [m](ProviderContainer &) -> QWidget * { return new MeetingDetailDialog(m); }; };
    // Indexes into sampleMeetings: 2 is m-3, the virtual one; 1 is m-2, which cannot be edited and
    // carries the viewer's own accepted answer; 3 is m-4, cancelled.
    dialogShot(g, QStringLiteral("organizer_virtual"), Scene {}, detail(meetings[2]));
    dialogShot(g, QStringLiteral("participant"), Scene {}, detail(meetings[1]));
    dialogShot(g, QStringLiteral("cancelled"), Scene {}, detail(meetings[3]));
}

KIVO_GALLERY_PAGE("meeting_form")
{
    dialogShot(g, QStringLiteral("new"), Scene {}, [](ProviderContainer &c) -> QWidget * {
        auto *form = new MeetingFormDialog(c, QStringLiteral("u-ana"), noSave(), std::nullopt);
        form->titleField()->setText(QStringLiteral("Reunión semanal del equipo"));
        // Chips are matched by object name, member- followed by the person's id. If none matches,
        // the form is drawn with nobody chosen.
        for (FilterChip *chip : form->people()->chips())
            if (chip->objectName() == QLatin1String("member-u-bruno"))
                chip->setChecked(true);
        return form;
    });
    dialogShot(g, QStringLiteral("link_error"), Scene {}, [](ProviderContainer &c) -> QWidget * {
        auto *form = new MeetingFormDialog(c, QStringLiteral("u-ana"), noSave(), sampleMeetings()[2]);
        form->virtualButton()->click();
        form->locationField()->setText(QStringLiteral("meet.demo.kivo/cafe"));
        form->locationField()->validate();
        return form;
    });
    dialogShot(g, QStringLiteral("banner"), Scene {}, [](ProviderContainer &c) -> QWidget * {
        auto *form = new MeetingFormDialog(c, QStringLiteral("u-ana"), noSave(), std::nullopt);
        form->titleField()->setText(QStringLiteral("Cata de panes"));
        // Queued because the builder runs before DialogHost gets the dialog: the click waits for
        // the event loop and so lands on a form that is being shown. The title is filled in but no
        // person is chosen.
        QMetaObject::invokeMethod(form->saveButton(), &QPushButton::click, Qt::QueuedConnection);
        return form;
    });
}

KIVO_GALLERY_PAGE("reminders_section")
{
    for (int width : { 1200, 390 }) {
        Scene scene;
        scene.reminders = sampleReminders();
        auto container = containerFor(scene);
        auto *w = g.window(QSize(width, 260));
        container->attachTo(w);
        auto *layout = new QVBoxLayout(w);
        layout->setContentsMargins(16, 6, 16, 16);
        layout->addWidget(new RemindersSection(*container));
        // The stretch takes the spare height, so the section stays at the top of the 260 high
        // window.
        layout->addStretch();
        w->show();
        g.advance(300ms);
        g.capture(QStringLiteral("list") + suffix(width), w);
    }
}
