/*
 * Draws the phone layout of the home screen in several states and captures a picture of each. A
 * Scene bundles a provider container with fixed counters, and its phone() mounts a HomeScreen for
 * one of the made-up accounts in a gallery window. The pages then steer that screen through the
 * shell controller, the tab selector or synthetic mouse events, and let time pass before
 * capturing. phone() must run before shell is used, because it is what fills that pointer.
 */
#include "Gallery.h"

#include "app/ItemCounts.h"
#include "app/ItemReloads.h"
#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/home/presentation/HomeScreen.h"
#include "features/meetings/application/MeetingsController.h"
#include "features/messages/application/ThreadController.h"
#include "features/session/application/ClientKind.h"
#include "features/session/data/MemoryTokenStore.h"
#include "features/session/data/TokenStoreProvider.h"
#include "features/shell/application/MobileWelcomeState.h"
#include "features/shell/application/ShellController.h"
#include "features/shell/presentation/ItemContent.h"
#include "features/shell/presentation/MobileShell.h"
#include "features/tasks/application/TasksController.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QVBoxLayout>

using namespace kivo;
using namespace std::chrono_literals;

namespace {

// Builds a signed-in account from literals. The id is derived from the name, so "Ana Torres"
// becomes "id-Ana Torres", and two accounts with one name would share an id. Sections and
// permissions end up in sets, which drop duplicates and the order in which they were listed.
Account account(const char *name, const char *role, const char *experience, QStringList sections, QStringList permissions)
{
    Account a;
    a.id = QStringLiteral("id-") + QString::fromUtf8(name);
    a.displayName = QString::fromUtf8(name);
    a.role = QString::fromLatin1(role);
    a.space = QStringLiteral("company");
    a.experience = QString::fromLatin1(experience);
    a.sections = QSet<QString>(sections.begin(), sections.end());
    a.permissions = QSet<QString>(permissions.begin(), permissions.end());
    return a;
}

Account owner()
{
    return account("Ana Torres", "owner", "owner",
        { "home", "chat", "tasks", "calendar", "business", "team", "more", "settings" },
        { "work.assigned", "tasks.team", "tasks.manage", "business.manage", "team.view", "reports.view",
            "team.settings", "plan.manage" });
}

// Role and experience differ here: a manager gets the "owner" experience, but without the business
// and more sections or the business, reports and plan permissions.
Account manager()
{
    return account("Marta Ruiz", "manager", "owner", { "home", "chat", "tasks", "calendar", "team", "settings" },
        { "work.assigned", "tasks.team", "tasks.manage", "team.view" });
}

// Apart from settings, team is the sole section, which is the case behind the "one_tab" capture.
Account teamOnly()
{
    return account("Eva Soler", "member", "owner", { "team", "settings" }, { "team.view" });
}

// The phone shell at 390 × 800; the counters answer at once and nothing else reaches a service.
struct Scene
{
    explicit Scene(bool welcome = false)
    {
        // The badges, counts and pulls the client has.
        installItemCounts();
        installItemReloads();
        // Whatever the overrides below don't answer goes to port 9 on the loopback address, so a
        // stray request stays on this machine.
        auto api = std::make_shared<ApiClient>(
            std::make_shared<QNetworkAccessManager>(), QStringLiteral("http://127.0.0.1:9"));
        std::vector<Override> overrides {
            overrideWithValue(apiClientProvider, api),
            overrideWithValue(tokenStoreProvider,
                std::shared_ptr<TokenStore>(std::make_shared<MemoryTokenStore>(QStringLiteral("token")))),
            overrideWithValue(clientKindProvider, QStringLiteral("desktop")),
            overrideWithValue(taskSummaryProvider, TaskSummary { 12, 7, 5, 3, 4 }),
            overrideWithValue(meetingSummaryProvider, MeetingSummary { 4, 1 }),
            overrideWithValue(unreadMessagesProvider, qint64(3)),
        };
        // This has to be added before the container is built, since the list is moved into it
        // below. Without the flag the welcome provider keeps its ordinary factory.
        if (welcome)
            overrides.push_back(overrideWith(mobileWelcomeProvider, NotifierProvider<MobileWelcomeState>::Factory([](Ref &ref) {
                return std::make_shared<MobileWelcomeState>(ref, true);
            })));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
    }
    QWidget *phone(gallery::Context &g, const Account &a)
    {
        QWidget *w = g.window(QSize(390, 800));
        container->attachTo(w);
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        auto *home = new HomeScreen(*container, a);
        l->addWidget(home);
        w->show();
        g.advance(400ms);
        // Read after the window is shown and time has passed. The cast gives null if the home
        // holds another kind of shell, and the pages that go through shell rely on it being set.
        shell = qobject_cast<MobileShell *>(home->shell());
        return w;
    }
    ShellController &controller() { return *container->notifier(shellControllerProvider); }
    std::unique_ptr<ProviderContainer> container;
    MobileShell *shell = nullptr;
};

// Delivers one mouse event synchronously, so the event can live on the stack. Qt expects a move to
// name no causing button, while the held ones go in buttons; that is why a drag passes NoButton
// and LeftButton together.
void send(QWidget *target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(at), target->mapToGlobal(QPointF(at)), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
        buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

} // namespace

KIVO_GALLERY_PAGE("phone_shell")
{
    {
        Scene s;
        QWidget *w = s.phone(g, owner());
        g.capture(QStringLiteral("business_home"), w);
    }
    {
        Scene s;
        QWidget *w = s.phone(g, manager());
        // Goes through the controller to pick an item inside a section, whereas selectTab below
        // acts on the shell widget itself.
        s.controller().selectItem(ShellSection::tasks, requireShellItem(u"tasks.pending"));
        g.advance(400ms);
        g.capture(QStringLiteral("manager_tasks"), w);
    }
    {
        Scene s;
        QWidget *w = s.phone(g, owner());
        // The index counts the tabs this account gets, so changing the owner's sections could make
        // 3 land on something other than "more".
        s.shell->selectTab(3);
        g.advance(400ms);
        g.capture(QStringLiteral("more"), w);
    }
    {
        Scene s;
        QWidget *w = s.phone(g, owner());
        s.controller().selectItem(ShellSection::home, requireShellItem(u"home.briefing"));
        g.advance(400ms);
        g.capture(QStringLiteral("pushed"), w);
    }
    {
        Scene s;
        QWidget *w = s.phone(g, manager());
        s.shell->selectTab(1);
        g.advance(400ms);
        // Half-way down a pull: the circle follows the pointer.
        ItemContent *content = s.shell->shownContent();
        // A scroll area receives its mouse events on the viewport, so the drag must be aimed
        // there. The content itself is the fallback when it holds no scroll area.
        auto *area = content->findChild<QAbstractScrollArea *>();
        QWidget *target = area ? area->viewport() : content;
        // The press lands at y 40 and six moves follow, at 60, 70 and so on to 110, which leaves
        // the pointer 70 pixels below its start. No release is sent, so the pull is still held
        // when the picture is taken. The x of 195 is the middle of the 390-pixel window.
        send(target, QEvent::MouseButtonPress, QPoint(195, 40), Qt::LeftButton);
        for (int y = 60; y <= 110; y += 10)
            send(target, QEvent::MouseMove, QPoint(195, y), Qt::LeftButton);
        g.advance(50ms);
        g.capture(QStringLiteral("pulling"), w);
    }
    {
        Scene s;
        QWidget *w = s.phone(g, teamOnly());
        g.capture(QStringLiteral("one_tab"), w);
    }
}

KIVO_GALLERY_PAGE("phone_welcome")
{
    Scene s(true);
    QWidget *w = s.phone(g, owner());
    g.capture(QStringLiteral("welcome"), w);
}
