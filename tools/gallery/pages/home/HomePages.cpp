/*
 * Captures the home screen, its overview and the appearance settings for a handful of fixed
 * accounts. Each picture gets a new Scene, which installs the screens, fills a container with
 * preset summaries or with loads that hang, and puts a view into a gallery window. A page sets the
 * clock before it builds a scene, because the sample events and the reminder are placed relative
 * to the current time. It then advances time far enough for the moment it wants and captures the
 * window.
 */
#include "Gallery.h"

#include "app/ItemCounts.h"
#include "app/ItemReloads.h"
#include "core/motion/MotionSettings.h"
#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/state/ProviderContainer.h"
#include "core/theme/ThemeModeProvider.h"
#include "features/business/data/BusinessProviders.h"
#include "features/home/presentation/AppearanceScreen.h"
#include "features/home/presentation/DesktopHome.h"
#include "features/home/presentation/HomeOverview.h"
#include "features/home/presentation/HomeScreen.h"
#include "features/home/presentation/HomeScreens.h"
#include "features/meetings/application/MeetingsController.h"
#include "features/messages/application/ThreadController.h"
#include "features/personal/data/PersonalApi.h"
#include "features/reminders/data/RemindersApi.h"
#include "features/session/application/ClientKind.h"
#include "features/session/data/MemoryTokenStore.h"
#include "features/session/data/TokenStoreProvider.h"
#include "features/shell/application/ShellController.h"
#include "features/shell/presentation/ShellScreens.h"
#include "features/tasks/application/TasksController.h"

#include <QNetworkAccessManager>
#include <QVBoxLayout>

using namespace kivo;
using namespace std::chrono_literals;

namespace {

// The id is built from the name, so "Ana Torres" gives "id-Ana Torres" and two accounts with one
// name share an id. Names are read as UTF-8 because some have accents; role, space and experience
// are read as Latin-1, so keep those plain.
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

const QStringList company { "home", "chat", "tasks", "calendar", "business", "team", "more", "settings" };

Account ana()
{
    return account("Ana Torres", "owner", "company", "owner", company,
        { "work.assigned", "tasks.team", "tasks.manage", "meetings.schedule", "business.manage", "team.view",
            "reports.view", "team.settings", "plan.manage" });
}
Account diego()
{
    return account("Diego Ruiz", "superadmin", "company", "platform", { "home", "chat", "platform", "settings" },
        { "platform.ai", "plan.manage" });
}
Account elena()
{
    return account("Elena Martín", "owner", "personal", "personal",
        { "home", "chat", "calendar", "business", "more", "settings" }, { "personal.tools", "business.manage" });
}
// Same role, space and experience as ana(), but without the business and settings sections and
// without the permissions to schedule meetings, manage business or plan, or change team settings.
Account owner()
{
    return account("Olga Ruiz", "owner", "company", "owner", { "home", "chat", "tasks", "calendar", "team", "more" },
        { "work.assigned", "tasks.team", "tasks.manage", "team.view", "reports.view" });
}
Account carla()
{
    return account("Carla Gómez", "employee", "company", "employee", { "home", "chat", "tasks", "calendar", "settings" },
        { "work.assigned", "meetings.schedule" });
}
// Has the same name, and so the same id, as ana(), but lives in the personal space. Unlike elena()
// it has neither the business section nor business.manage.
Account anaPersonal()
{
    return account("Ana Torres", "owner", "personal", "personal", { "home", "chat", "calendar", "more", "settings" },
        { "personal.tools" });
}

// Hangs by sleeping for 24 hours of scheduler time, while the longest scene here advances 4100 ms.
// The throw stands in for a return value, so T needs no default constructor; a scene that did run
// past the sleep would show a failed load.
template<typename T>
QCoro::Task<T> never()
{
    co_await Scheduler::current().sleep(std::chrono::hours(24));
    throw std::runtime_error("gallery");
}

// Fixture values at once (or never, for the loading picture); nothing reaches a service.
struct Scene
{
    // The member screens is constructed before this body runs, so it is already in place when the
    // three install calls register theirs.
    explicit Scene(bool loading = false)
    {
        installHomeScreens();
        installItemCounts();
        installItemReloads();
        auto api = std::make_shared<ApiClient>(
            std::make_shared<QNetworkAccessManager>(), QStringLiteral("http://127.0.0.1:9"));
        std::vector<Override> o {
            overrideWithValue(apiClientProvider, api),
            overrideWithValue(tokenStoreProvider,
                std::shared_ptr<TokenStore>(std::make_shared<MemoryTokenStore>(QStringLiteral("token")))),
            overrideWithValue(clientKindProvider, QStringLiteral("desktop")),
            overrideWithValue(themeModeStoreProvider, std::shared_ptr<ThemeModeStore>(std::make_shared<MemoryThemeModeStore>())),
        };
        // The four summaries hang here, each with a factory of its own result type. Events and
        // reminders are not overridden in this branch and keep their providers' own definitions.
        if (loading) {
            o.push_back(overrideWith(taskSummaryProvider, QueryProvider<TaskSummary>::Factory([](Ref) { return never<TaskSummary>(); })));
            o.push_back(overrideWith(businessSummaryProvider, QueryProvider<BusinessSummary>::Factory([](Ref) { return never<BusinessSummary>(); })));
            o.push_back(overrideWith(unreadMessagesProvider, QueryProvider<qint64>::Factory([](Ref) { return never<qint64>(); })));
            o.push_back(overrideWith(meetingSummaryProvider, QueryProvider<MeetingSummary>::Factory([](Ref) { return never<MeetingSummary>(); })));
        } else {
            BusinessSummary business;
            business.salesTotal = 1234.5;
            business.salesCount = 18;
            business.hasData = true;
            // Read once so that the samples share one base: with the clock at 10:00 the events
            // start at 11:00 and 12:00, and the reminder falls two days later.
            const QDateTime now = Scheduler::current().now();
            o.push_back(overrideWithValue(taskSummaryProvider, TaskSummary { 12, 7, 5, 3, 4 }));
            o.push_back(overrideWithValue(meetingSummaryProvider, MeetingSummary { 4, 1 }));
            o.push_back(overrideWithValue(unreadMessagesProvider, qint64(3)));
            o.push_back(overrideWithValue(businessSummaryProvider, business));
            o.push_back(overrideWithValue(eventsProvider, std::vector<CalendarEvent> {
                { "e1", "Dentista", "", now.addSecs(3600) }, { "e2", "Yoga", "", now.addSecs(7200) } }));
            o.push_back(overrideWithValue(remindersProvider, std::vector<Reminder> {
                { "r1", "Cumpleaños de mamá", now.addDays(2), "none" } }));
        }
        container = std::make_unique<ProviderContainer>(std::move(o));
    }
    // Shows the whole home screen for one account. The screen keeps working on this scene's
    // container, so the Scene has to stay in scope until the capture is done.
    QWidget *frame(gallery::Context &g, const Account &a, QSize size = QSize(1200, 800))
    {
        QWidget *w = g.window(size);
        container->attachTo(w);
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new HomeScreen(*container, a));
        w->show();
        return w;
    }
    // Shows one view without the home screen around it. The caller has already built the view on
    // this scene's container; the layout then gives it to the window.
    template<typename View>
    QWidget *alone(gallery::Context &g, View *view, QSize size)
    {
        QWidget *w = g.window(size);
        container->attachTo(w);
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(view);
        w->show();
        return w;
    }
    ShellController &shell() { return *container->notifier(shellControllerProvider); }
    // Declared before container, so it is destroyed after it: the registered screens outlast the
    // providers.
    ScopedShellScreens screens;
    std::unique_ptr<ProviderContainer> container;
};

} // namespace

KIVO_GALLERY_PAGE("home_overview")
{
    g.clock().setNow(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
    const std::pair<const char *, Account> wide[] = { { "ana_wide", ana() }, { "platform_wide", diego() }, { "elena_wide", elena() } };
    for (const auto &[name, a] : wide) {
        Scene s;
        QWidget *w = s.frame(g, a);
        g.advance(3300ms);
        g.capture(QString::fromLatin1(name), w);
    }
    {
        // The overview on its own at 420 pixels wide, where the pictures above use the full home
        // screen at 1200.
        Scene s;
        QWidget *w = s.alone(g, new HomeOverview(*s.container, owner()), QSize(420, 800));
        g.advance(1000ms);
        g.capture(QStringLiteral("owner_compact"), w);
    }
    {
        Scene s(true);
        QWidget *w = s.frame(g, ana());
        g.advance(3300ms);
        g.capture(QStringLiteral("loading"), w);
    }
}

KIVO_GALLERY_PAGE("desktop_home")
{
    g.clock().setNow(QDateTime(QDate(2026, 3, 2), QTime(16, 0)));
    const std::pair<const char *, Account> accounts[] = { { "employee", carla() }, { "owner", owner() }, { "personal", anaPersonal() } };
    for (const auto &[name, a] : accounts) {
        Scene s;
        QWidget *w = s.frame(g, a);
        g.advance(3300ms);
        g.capture(QString::fromLatin1(name), w);
    }
    {
        Scene s;
        QWidget *w = s.frame(g, owner());
        // Stops 1300 ms earlier than the owner picture above, with the same account and clock, so
        // the two differ by the moment alone.
        g.advance(2000ms);
        g.capture(QStringLiteral("entrance_2000"), w);
    }
    {
        Scene s;
        QWidget *w = s.frame(g, owner());
        g.advance(3300ms);
        // If no card has this object name, the picture is still taken, just without the hover and
        // its extra 300 ms.
        if (auto *card = w->findChild<HomeStatCard *>(QStringLiteral("stat1"))) {
            gallery::Context::hover(card);
            g.advance(300ms);
        }
        g.capture(QStringLiteral("hovered"), w);
    }
}

KIVO_GALLERY_PAGE("appearance")
{
    {
        Scene s;
        // The mode is chosen before the frame is built, so the screen starts in it and no theme
        // change is caught in the picture. The choice goes to a store created for this scene, so
        // it does not carry over to the next.
        s.container->notifier(themeModeProvider)->select(ThemeMode::system);
        QWidget *w = s.frame(g, ana());
        g.advance(3300ms);
        // The settings item is opened from a home screen that has had 3300 ms to settle; the 800
        // ms after it are for the change of screen.
        s.shell().selectItem(ShellSection::settings, requireShellItem(u"settings.appearance"));
        g.advance(800ms);
        g.capture(QStringLiteral("system"), w);
    }
    {
        Scene s;
        s.container->notifier(themeModeProvider)->select(ThemeMode::dark);
        QWidget *w = s.frame(g, ana());
        g.advance(3300ms);
        s.shell().selectItem(ShellSection::settings, requireShellItem(u"settings.appearance"));
        g.advance(800ms);
        g.capture(QStringLiteral("dark"), w);
    }
}
