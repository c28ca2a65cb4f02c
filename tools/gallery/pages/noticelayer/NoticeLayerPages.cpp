/*
 * Draws the assistant's notices: the toast alone, the welcome greeting alone, and both as a layer
 * over the home screen. sceneContainer replaces the services with in-memory or silent ones and
 * gives fixed counts, samples supplies the notices, and homeWindow builds the signed-in screen
 * over a container. A notice is raised through the assistant controller, with a new container for
 * each sample so that one notice does not linger into the next picture. The pages with a greeting
 * set the clock before building widgets, as the greeting depends on the time.
 */
#include "Gallery.h"

#include "app/ItemCounts.h"
#include "app/ItemReloads.h"
#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/platform/PresenceProbe.h"
#include "core/state/ProviderContainer.h"
#include "features/assistant/application/AssistantController.h"
#include "features/assistant/application/SoundPlayer.h"
#include "features/assistant/data/MemoryPreferencesStore.h"
#include "features/assistant/data/PreferencesStore.h"
#include "features/assistant/presentation/NoticeToast.h"
#include "features/home/presentation/HomeScreen.h"
#include "features/meetings/application/MeetingsController.h"
#include "features/messages/application/ThreadController.h"
#include "features/session/application/ClientKind.h"
#include "features/session/data/MemoryTokenStore.h"
#include "features/session/data/TokenStoreProvider.h"
#include "features/tasks/application/TasksController.h"
#include "features/welcome/application/WelcomeSummaryProvider.h"
#include "features/welcome/presentation/KivoWelcomeOverlay.h"

#include <QNetworkAccessManager>
#include <QVBoxLayout>

using namespace kivo;
using namespace std::chrono_literals;

namespace {

// Plays nothing, so raising a notice with a sound makes no noise while pictures are drawn.
class Quiet final : public SoundPlayer
{
public:
    void play(KivoSound) override { }
};

// Reports that the user is not busy whatever the machine is doing, which keeps the result from
// depending on where the gallery runs.
class Free final : public PresenceProbe
{
public:
    bool isBusy() override { return false; }
};

Account owner()
{
    Account a;
    a.id = QStringLiteral("id-ana");
    a.displayName = QStringLiteral("Ana Torres");
    a.role = QStringLiteral("owner");
    a.space = QStringLiteral("company");
    a.experience = QStringLiteral("owner");
    a.sections = { "home", "chat", "tasks", "calendar", "business", "team", "more", "settings" };
    a.permissions = { "work.assigned", "tasks.team", "tasks.manage", "business.manage", "team.view", "reports.view",
        "team.settings", "plan.manage" };
    return a;
}

// Dated 3 March at 11:00, the day after the 2 March that the greeting pages set on the clock.
// Moving one without the other changes what the greeting can say about it.
const WelcomeSummary sample { 3, true, QStringLiteral("Cata de los panes nuevos"),
    QDateTime(QDate(2026, 3, 3), QTime(11, 0)) };

// The assistant's services quiet, the counters answered at once, nothing else reaching a service.
std::unique_ptr<ProviderContainer> sceneContainer()
{
    // The client points at a loopback address. The counts and the summary are overridden with
    // plain values below, so drawing them needs no request.
    auto api = std::make_shared<ApiClient>(std::make_shared<QNetworkAccessManager>(), QStringLiteral("http://127.0.0.1:9"));
    return std::make_unique<ProviderContainer>(std::vector<Override> {
        overrideWithValue(apiClientProvider, api),
        overrideWithValue(tokenStoreProvider,
            std::shared_ptr<TokenStore>(std::make_shared<MemoryTokenStore>(QStringLiteral("token")))),
        overrideWithValue(clientKindProvider, QStringLiteral("desktop")),
        overrideWithValue(preferencesStoreProvider,
            std::shared_ptr<PreferencesStore>(std::make_shared<MemoryPreferencesStore>(SoundPreferences::defaults))),
        overrideWithValue(soundPlayerProvider, std::shared_ptr<SoundPlayer>(std::make_shared<Quiet>())),
        overrideWithValue(presenceProbeProvider, std::shared_ptr<PresenceProbe>(std::make_shared<Free>())),
        overrideWithValue(taskSummaryProvider, TaskSummary { 12, 7, 5, 3, 4 }),
        overrideWithValue(meetingSummaryProvider, MeetingSummary { 4, 1 }),
        overrideWithValue(unreadMessagesProvider, qint64(3)),
        overrideWithValue(welcomeSummaryProvider, sample),
    });
}

// name becomes the capture name and also selects samples in the layer page. withOpen matters for
// the lone toast, where it decides whether an open callback is passed; the layer page does not
// read it.
struct Sample
{
    const char *name;
    NoticePtr notice;
    bool withOpen;
};

std::vector<Sample> samples()
{
    // Between them the notices cover five events, with and without their own title, plus one whose
    // title and text hold markup and run too long for the card.
    return {
        { "service_meeting",
            makeNotice(MascotEvent::meeting, QStringLiteral("Revisión de pedidos a las 12:30 en la sala 2"),
                QStringLiteral("Reunión en 15 minutos"), QStringLiteral("n1")),
            true },
        { "task", makeNotice(MascotEvent::task, QStringLiteral("Preparar el escaparate de primavera")), true },
        { "priority", makeNotice(MascotEvent::warning, QStringLiteral("Llamar al proveedor de harina"),
                          QStringLiteral("Tarea prioritaria")),
            true },
        { "message", makeNotice(MascotEvent::message, QStringLiteral("Tienes 3 mensajes nuevos")), true },
        // A service reminder with no screen to follow it to: close and snooze only.
        { "reminder_no_view",
            makeNotice(MascotEvent::reminder, QStringLiteral("Renovar el seguro del local"),
                QStringLiteral("Recordatorio"), QStringLiteral("n2")),
            false },
        { "long_text_markup",
            makeNotice(MascotEvent::reminder,
                QStringLiteral("<b>Sin formato</b>: el texto del servicio se muestra tal cual, también cuando es "
                               "muy largo y no cabe en las dos líneas de la tarjeta del aviso."),
                QStringLiteral("<i>Aviso</i> con un título larguísimo que no cabe en una línea"),
                QStringLiteral("n3")),
            true },
    };
}

QWidget *homeWindow(gallery::Context &g, ProviderContainer &container, QSize size)
{
    // The badges, counts and pulls the client has.
    installItemCounts();
    // Both install calls come before HomeScreen is built, so the counts and reloads are in place
    // when the screen starts to use them.
    installItemReloads();
    QWidget *w = g.window(size);
    // The container is attached before the screen is added and shown. The caller owns it and must
    // keep it alive while the window is used.
    container.attachTo(w);
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new HomeScreen(container, owner()));
    w->show();
    return w;
}

} // namespace

// The toast as the compact look's notice window shows it.
KIVO_GALLERY_PAGE("notice_toast")
{
    for (const Sample &s : samples()) {
        // The container is rebuilt for each notice, so the controller starts without the previous
        // one.
        auto container = sceneContainer();
        auto controller = container->notifier(assistantControllerProvider);
        // In-app display is switched off before notify, so the notice is raised under the setting
        // this picture is about. The toast is then built directly from the same notice.
        controller->useInApp(false);
        controller->notify(s.notice, KivoSound::meeting);
        QWidget *w = g.window(QSize(380, 150));
        container->attachTo(w);
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        // Without withOpen the nullptr turns into an empty function, which tells the toast that
        // there is nothing to open.
        l->addWidget(new NoticeToast(*container, s.notice, s.withOpen ? std::function<void()>([] { }) : nullptr));
        w->show();
        g.advance(500ms);
        g.capture(QString::fromLatin1(s.name), w);
    }
}

// The greeting in the floating window's 428 x 216.
KIVO_GALLERY_PAGE("notice_welcome")
{
    // Set before the overlay is built, because the overlay receives the clock's time as an
    // argument.
    g.clock().setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 40)));
    // The pair type is written out for both entries, since the loop needs one element type and
    // cannot work it out from nested braces. An empty summary is the loading case.
    for (const auto &[name, summary] : { std::pair<const char *, std::optional<WelcomeSummary>> { "loaded", sample },
             std::pair<const char *, std::optional<WelcomeSummary>> { "loading", std::nullopt } }) {
        QWidget *w = g.window(QSize(428, 216));
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new KivoWelcomeOverlay(QStringLiteral("Ana Torres"), g.clock().now(), summary, [] { }, [] { }));
        w->show();
        g.advance(1400ms);
        g.capture(QString::fromLatin1(name), w);
    }
}

// The layer over the signed-in screen: the greeting, then a toast, wide and narrow.
KIVO_GALLERY_PAGE("notice_layer")
{
    g.clock().setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 40)));
    // 639 lies one below 640, so the narrow picture sits just under that width. The captures end
    // in _1200 and _639.
    for (const int width : { 1200, 639 }) {
        const QSize size(width, 800);
        const QString suffix = QStringLiteral("_%1").arg(width);
        {
            // No notice is raised here, so after 3300 ms the picture holds the greeting over the
            // home screen.
            auto container = sceneContainer();
            QWidget *w = homeWindow(g, *container, size);
            g.advance(3300ms);
            g.capture(QStringLiteral("welcome") + suffix, w);
        }
        for (const Sample &s : samples()) {
            // Two samples are enough over the full screen: an ordinary one and the long one. The
            // names are compared as text and must match those in samples; a renamed sample would
            // be skipped without a word.
            if (QLatin1String(s.name) != QLatin1String("service_meeting")
                && QLatin1String(s.name) != QLatin1String("long_text_markup"))
                continue;
            auto container = sceneContainer();
            QWidget *w = homeWindow(g, *container, size);
            // A brief advance lets the screen start. The greeting is then reported as finished
            // before the notice is raised, so the toast is drawn instead of the greeting.
            g.advance(16ms);
            auto controller = container->notifier(assistantControllerProvider);
            controller->welcomeFinished();
            controller->notify(s.notice, KivoSound::meeting);
            g.advance(3300ms);
            g.capture(QString::fromLatin1(s.name) + suffix, w);
        }
    }
}
