/*
 * Takes pictures of the signed-in home screen for four made-up accounts: during its entrance, with
 * a panel or the overview open, and with a rail label showing. A picture starts from a new Scene,
 * whose container supplies fixed counts, a token held in memory and a local address as the
 * service. Scene::home() puts a HomeScreen for the account in a gallery window. The page then
 * advances the gallery by a set time, may act through shell() or a hover, advances again and
 * captures. The capture comes while the Scene is still in scope, because the screen works on that
 * Scene's container.
 */
#include "Gallery.h"

#include "app/ItemCounts.h"
#include "app/ItemReloads.h"
#include "core/motion/MotionSettings.h"
#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/home/presentation/HomeScreen.h"
#include "features/meetings/application/MeetingsController.h"
#include "features/messages/application/ThreadController.h"
#include "features/session/application/ClientKind.h"
#include "features/session/data/MemoryTokenStore.h"
#include "features/session/data/TokenStoreProvider.h"
#include "features/shell/application/ShellController.h"
#include "features/tasks/application/TasksController.h"

#include <QNetworkAccessManager>
#include <QVBoxLayout>

using namespace kivo;
using namespace std::chrono_literals;

namespace {

// Names go through fromUtf8 because they carry accents, as in "Bruno Díaz"; the other texts are
// plain ASCII. The id is built from the name as it stands, so "Ana Torres" gives "id-Ana Torres",
// blank included. Sections and permissions become sets, which drops their order and any
// duplicates.
Account account(const char *name, const char *role, const char *space, const char *experience,
    QStringList sections, QStringList permissions, bool firstRelease = false)
{
    Account a;
    a.id = QStringLiteral("id-") + QString::fromUtf8(name);
    a.displayName = QString::fromUtf8(name);
    a.role = QString::fromLatin1(role);
    a.space = QString::fromLatin1(space);
    a.experience = QString::fromLatin1(experience);
    a.firstRelease = firstRelease;
    a.sections = QSet<QString>(sections.begin(), sections.end());
    a.permissions = QSet<QString>(permissions.begin(), permissions.end());
    return a;
}

Account owner()
{
    return account("Ana Torres", "owner", "company", "owner",
        { "home", "chat", "tasks", "calendar", "business", "team", "more", "settings" },
        { "work.assigned", "tasks.team", "tasks.manage", "business.manage", "team.view", "reports.view",
            "team.settings", "plan.manage" });
}

// The one account here with the "platform" section; it has no tasks, calendar, business or team.
Account platformAdmin()
{
    return account("Diego Ramos", "superadmin", "company", "platform", { "home", "chat", "platform", "settings" },
        { "platform.ai", "plan.manage" });
}

// The role is "owner", as for the company owner, so only space, experience, sections and
// permissions set this account apart.
Account personal()
{
    return account("Elena Vidal", "owner", "personal", "personal",
        { "home", "chat", "calendar", "business", "more", "settings" }, { "personal.tools", "business.manage" });
}

// Has the same sections as owner() but lacks business.manage, team.settings and plan.manage, and
// sets firstRelease. Its "business" section is therefore present without the matching manage
// permission.
Account firstRelease()
{
    return account("Bruno Díaz", "manager", "company", "owner",
        { "home", "chat", "tasks", "calendar", "business", "team", "more", "settings" },
        { "work.assigned", "tasks.team", "tasks.manage", "team.view", "reports.view" }, true);
}

// The counters answer at once; nothing else reaches a service.
struct Scene
{
    Scene()
    {
        // The badges, counts and pulls the client has.
        installItemCounts();
        installItemReloads();
        auto api = std::make_shared<ApiClient>(
            std::make_shared<QNetworkAccessManager>(), QStringLiteral("http://127.0.0.1:9"));
        // The token store is wrapped as a pointer to its base class so that the override has the
        // provider's type, and qint64(3) likewise keeps the count from being deduced as int.
        container = std::make_unique<ProviderContainer>(std::vector<Override> {
            overrideWithValue(apiClientProvider, api),
            overrideWithValue(tokenStoreProvider,
                std::shared_ptr<TokenStore>(std::make_shared<MemoryTokenStore>(QStringLiteral("token")))),
            overrideWithValue(clientKindProvider, QStringLiteral("desktop")),
            overrideWithValue(taskSummaryProvider, TaskSummary { 12, 7, 5, 3, 4 }),
            overrideWithValue(meetingSummaryProvider, MeetingSummary { 4, 1 }),
            overrideWithValue(unreadMessagesProvider, qint64(3)),
        });
    }
    // The container is attached to the window before the HomeScreen is made, and the window is
    // shown last, with its content in place. The layout gives the window ownership of the screen.
    QWidget *home(gallery::Context &g, const Account &a, QSize size = QSize(1200, 800))
    {
        QWidget *w = g.window(size);
        container->attachTo(w);
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new HomeScreen(*container, a));
        w->show();
        return w;
    }
    // Comes from the same container as the screen, so what a page changes here reaches the screen
    // on show. The reference is good only while the Scene lives.
    ShellController &shell() { return *container->notifier(shellControllerProvider); }
    std::unique_ptr<ProviderContainer> container;
};

} // namespace

KIVO_GALLERY_PAGE("shell_frame")
{
    const std::pair<const char *, Account> accounts[] = {
        { "owner", owner() },
        { "platform", platformAdmin() },
        { "personal", personal() },
        { "first_release", firstRelease() },
    };
    for (const auto &[name, a] : accounts) {
        Scene s;
        QWidget *w = s.home(g, a);
        g.advance(3300ms);
        g.capture(QString::fromLatin1(name), w);
    }
    {
        // Declared before the Scene so that reduced motion is already in force when the screen is
        // built, and still is when the Scene is destroyed.
        ScopedMotionSettings reduced(true);
        Scene s;
        QWidget *w = s.home(g, owner());
        g.advance(16ms);
        g.capture(QStringLiteral("reduced_motion"), w);
    }
    // A new Scene for each time, so the times count from the screen's start and do not add up: the
    // second picture is at 1400 ms, not at 600 + 1400.
    for (const int at : { 600, 1400, 2400 }) {
        Scene s;
        QWidget *w = s.home(g, owner());
        g.advance(std::chrono::milliseconds(at));
        g.capture(QStringLiteral("entrance_%1").arg(at), w);
    }
}

// The owner's frame through its entrance, a picture every 160 ms: to compare the entrance before and
// after a change to how it is drawn.
KIVO_GALLERY_PAGE("shell_entrance")
{
    // Gives 22 pictures, from 0 to 3360 ms.
    for (int at = 0; at <= 3360; at += 160) {
        Scene s;
        QWidget *w = s.home(g, owner());
        // The first picture still gets 16 ms, since max(0, 16) is 16, though its name stays
        // at_0000.
        g.advance(std::chrono::milliseconds(std::max(at, 16)));
        g.capture(QStringLiteral("at_%1").arg(at, 4, 10, QLatin1Char('0')), w);
    }
}

KIVO_GALLERY_PAGE("shell_panels")
{
    const std::pair<const char *, ShellSection> sections[] = {
        { "tasks", ShellSection::tasks },
        { "calendar", ShellSection::calendar },
        { "team", ShellSection::team },
    };
    for (const auto &[name, section] : sections) {
        Scene s;
        QWidget *w = s.home(g, owner());
        g.advance(3300ms);
        // The call toggles, so it opens the panel only because this Scene is new and nothing has
        // opened the section before.
        s.shell().toggleSection(section);
        g.advance(800ms);
        g.capture(QString::fromLatin1(name), w);
    }
    {
        // Opened from the rail, the pointer still resting on the row: its label stands over the panel.
        Scene s;
        QWidget *w = s.home(g, owner());
        g.advance(3300ms);
        s.shell().toggleSection(ShellSection::calendar);
        g.advance(800ms);
        // A row that is not found is passed over, and the picture is then taken without its label.
        if (auto *row = w->findChild<QWidget *>(QStringLiteral("nav-calendar")))
            g.hover(row);
        g.advance(300ms);
        g.capture(QStringLiteral("calendar_hovered"), w);
    }
    for (const auto &[name, size] : { std::pair { "overview", QSize(1200, 800) }, std::pair { "overview_short", QSize(1200, 560) } }) {
        Scene s;
        QWidget *w = s.home(g, owner(), size);
        g.advance(3300ms);
        s.shell().toggleOverview();
        g.advance(800ms);
        g.capture(QString::fromLatin1(name), w);
    }
}

// The floating label of a hovered rail row, beside the row, with nothing open and over an open panel.
KIVO_GALLERY_PAGE("shell_rail_label")
{
    const struct
    {
        const char *name;
        const char *row;
        // The panel to open before the hover; nullopt leaves all panels closed. It need not belong
        // to the row: the last scene hovers tasks while the calendar is open.
        std::optional<ShellSection> panel;
    } scenes[] = {
        { "tasks", "nav-tasks", std::nullopt },
        { "chat", "nav-chat", std::nullopt },
        { "calendar_over_its_panel", "nav-calendar", ShellSection::calendar },
        { "tasks_over_calendar_panel", "nav-tasks", ShellSection::calendar },
    };
    for (const auto &scene : scenes) {
        Scene s;
        QWidget *w = s.home(g, owner());
        g.advance(3300ms);
        if (scene.panel) {
            s.shell().toggleSection(*scene.panel);
            g.advance(800ms);
        }
        if (auto *row = w->findChild<QWidget *>(QString::fromLatin1(scene.row)))
            g.hover(row);
        g.advance(300ms);
        g.capture(QString::fromLatin1(scene.name), w);
    }
}

KIVO_GALLERY_PAGE("pending_page")
{
    Scene s;
    QWidget *w = s.home(g, owner());
    g.advance(3300ms);
    // The item is chosen through the controller instead of by clicks, after the entrance has had
    // its time; owner() includes the "settings" section it sits in.
    s.shell().selectItem(ShellSection::settings, requireShellItem(u"settings.profile"));
    g.advance(800ms);
    g.capture(QStringLiteral("profile"), w);
}
