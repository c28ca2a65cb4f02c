// What the app installs into the shell's tables: the feature's list view behind each list item,
// the counters behind the badges and counts, and which providers a pull on each item reloads.
#include "ShellHarness.h"

#include "app/ItemCounts.h"
#include "app/ItemReloads.h"
#include "app/ItemScreens.h"
#include "features/briefing/data/BriefingApi.h"
#include "features/meetings/application/MeetingsController.h"
#include "features/meetings/presentation/MeetingsScreen.h"
#include "features/messages/application/ThreadController.h"
#include "features/shell/application/ShellReload.h"
#include "features/shell/presentation/ShellCounters.h"
#include "features/tasks/application/TasksController.h"
#include "features/tasks/presentation/TasksScreen.h"

#include <gtest/gtest.h>

using namespace kivo;
using namespace kivo::test;

// Builds each item's content through shellContentFor with the client's real screen factories
// installed, then casts the widget to the feature's class and asks it for its view. A wrong
// factory fails the cast, a wrong argument the view. The harness is declared first so that its
// container outlives the screens built on it.
TEST(ItemScreensTest, EachListItemOpensTheFeaturesOwnListView)
{
    ShellHarness h;
    installItemScreens();
    // Two ids can share a view: tasks.all and tasks.team both list TaskView::all and differ only
    // in title and grouping, which ShellContentTest checks. The view alone therefore does not
    // identify an item.
    const std::pair<const char16_t *, TaskView> tasks[] = { { u"tasks.all", TaskView::all },
        { u"tasks.pending", TaskView::pending }, { u"tasks.done", TaskView::completed },
        { u"tasks.priority", TaskView::priority }, { u"tasks.mine", TaskView::mine },
        { u"tasks.team", TaskView::all } };
    for (const auto &[id, view] : tasks) {
        SCOPED_TRACE(QString::fromUtf16(id).toStdString());
        // The content comes back as a raw pointer, so the test takes ownership and each screen is
        // deleted before the next one is built.
        std::unique_ptr<QWidget> w(shellContentFor(*h.container, requireShellItem(id), ana()).widget);
        auto *screen = qobject_cast<TasksScreen *>(w.get());
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->view(), view);
    }
    // The calendar and the next meetings share the upcoming view as well; only the history asks
    // for past ones.
    const std::pair<const char16_t *, MeetingView> meetings[] = { { u"meetings.calendar", MeetingView::upcoming },
        { u"meetings.next", MeetingView::upcoming }, { u"meetings.history", MeetingView::past } };
    for (const auto &[id, view] : meetings) {
        SCOPED_TRACE(QString::fromUtf16(id).toStdString());
        std::unique_ptr<QWidget> w(shellContentFor(*h.container, requireShellItem(id), ana()).widget);
        auto *screen = qobject_cast<MeetingsScreen *>(w.get());
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->view(), view);
    }
}

// Reads the counters first unbound and then bound. The container overrides the three source
// providers with fixed values, so no server is needed.
TEST(ItemCountsTest, EachCounterReadsItsOwnNumbers)
{
    // The numbers all differ, so a counter wired to the wrong field shows: with pending and
    // completed swapped, the array below would read 1, 3, 2, 4, 5 instead of 1, 2, 3, 4, 5.
    ProviderContainer container(std::vector<Override> {
        overrideWithValue(taskSummaryProvider, TaskSummary { 1, 2, 3, 4, 5 }),
        overrideWithValue(meetingSummaryProvider, MeetingSummary { 6, 7 }),
        overrideWithValue(unreadMessagesProvider, qint64(8)),
    });
    ContainerLink link(container);
    // The counters are reached without a container, so their bindings are shared by the whole
    // program. An earlier test may have bound them, hence the unbind before the unbound case is
    // checked.
    ShellCounters &counters = ShellCounters::bound();
    counters.tasks.unbind();
    int followed = 0;
    counters.tasks.watch(link, [&followed](const AsyncValue<TaskCounts> &) { ++followed; });
    EXPECT_FALSE(counters.tasks.read(link).hasValue()) << "unbound: nothing to show";
    EXPECT_EQ(followed, 0) << "and nothing watched";

    // Binds the same object that the reference above names, so the reads below go through the new
    // bindings without fetching it again.
    installItemCounts();
    const auto tasks = counters.tasks.read(link);
    ASSERT_TRUE(present(tasks));
    const TaskCounts t = tasks.value();
    // The element type of the left array is deduced from the fields, so this compiles only while
    // all five are qint64. The outer parentheses keep the macro from splitting its arguments at
    // the commas inside the braces.
    EXPECT_EQ((std::array { t.all, t.pending, t.completed, t.priority, t.mine }), (std::array<qint64, 5> { 1, 2, 3, 4, 5 }));
    ASSERT_TRUE(present(counters.meetings.read(link)));
    EXPECT_EQ(counters.meetings.read(link).value().upcoming, 6);
    ASSERT_TRUE(present(counters.unread.read(link)));
    EXPECT_EQ(counters.unread.read(link).value(), 8);
}

// Compares the names of the steps each item would run for an account, without running any of them.
TEST(ShellReloadTest, EachItemReloadsItsProvidersInOrder)
{
    installItemReloads();
    // Both accounts list only "home", yet their role and their last list differ, and that takes
    // home.overview from no step at all to all three.
    const Account platformNone = shellAccount("P", "superadmin", "company", "platform", { "home" }, {});
    const Account homeAll = shellAccount("A", "owner", "company", "owner", { "home" },
        { "work.assigned", "business.manage" });
    struct Case
    {
        const char16_t *id;
        Account account;
        // No value means the item has no pull; an empty list means it has one with nothing to
        // reload. chat.main is the first kind, home.overview for platformNone the second.
        std::optional<QStringList> steps;
    };
    // The name in parentheses is the view that is reloaded. Items showing the same list expect the
    // same step: tasks.all, tasks.team and tasks.new all reload tasksControllerProvider(all).
    const Case cases[] = {
        { u"home.overview", ana(), QStringList { "taskSummaryProvider", "unreadMessagesProvider", "businessSummaryProvider" } },
        { u"home.overview", homeAll, QStringList { "taskSummaryProvider", "unreadMessagesProvider", "businessSummaryProvider" } },
        { u"home.overview", elena(), QStringList { "taskSummaryProvider", "businessSummaryProvider" } },
        { u"home.overview", platformNone, QStringList {} },
        { u"home.briefing", ana(), QStringList { "briefingProvider" } },
        { u"tasks.all", ana(), QStringList { "tasksControllerProvider(all)" } },
        { u"tasks.team", ana(), QStringList { "tasksControllerProvider(all)" } },
        { u"tasks.new", ana(), QStringList { "tasksControllerProvider(all)" } },
        { u"tasks.pending", ana(), QStringList { "tasksControllerProvider(pending)" } },
        { u"tasks.done", ana(), QStringList { "tasksControllerProvider(completed)" } },
        { u"tasks.priority", ana(), QStringList { "tasksControllerProvider(priority)" } },
        { u"tasks.mine", ana(), QStringList { "tasksControllerProvider(mine)" } },
        { u"meetings.calendar", ana(), QStringList { "meetingsControllerProvider(upcoming)" } },
        { u"meetings.next", ana(), QStringList { "meetingsControllerProvider(upcoming)" } },
        { u"meetings.new", ana(), QStringList { "meetingsControllerProvider(upcoming)" } },
        { u"meetings.history", ana(), QStringList { "meetingsControllerProvider(past)" } },
        { u"messages.inbox", ana(), QStringList { "conversationsProvider" } },
        { u"messages.unread", ana(), QStringList { "conversationsProvider" } },
        { u"team.members", ana(), QStringList { "teamControllerProvider" } },
        { u"reports.team", ana(), QStringList { "teamReportProvider" } },
        { u"company.profile", ana(), QStringList { "companyProvider" } },
        { u"business.summary", ana(), QStringList { "businessSummaryProvider" } },
        { u"business.sales", ana(), QStringList { "salesProvider" } },
        { u"business.expenses", ana(), QStringList { "expensesProvider" } },
        { u"business.products", ana(), QStringList { "productsProvider" } },
        { u"documents.all", ana(), QStringList { "documentsProvider" } },
        { u"personal.calendar", ana(), QStringList { "eventsProvider" } },
        { u"personal.study", ana(), QStringList { "eventsProvider" } },
        { u"personal.reminders", ana(), QStringList { "remindersProvider" } },
        { u"personal.notes", ana(), QStringList { "notesProvider" } },
        { u"personal.habits", ana(), QStringList { "habitsProvider" } },
        { u"personal.goals", ana(), QStringList { "goalsProvider" } },
        { u"personal.routines", ana(), QStringList { "routinesProvider" } },
        { u"platform.companies", ana(), QStringList { "platformCompaniesProvider" } },
        { u"chat.main", ana(), std::nullopt },
        { u"platform.ai", ana(), std::nullopt },
        { u"team.departments", ana(), std::nullopt },
        { u"projects.all", ana(), std::nullopt },
        { u"settings.profile", ana(), std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.id).toStdString() + " " + c.account.displayName.toStdString());
        const auto steps = reloadSteps(requireShellItem(c.id), c.account);
        // Ends the test when just one side has steps. Past this line both have them or neither
        // does, so the check of steps below also covers reading c.steps.
        ASSERT_EQ(steps.has_value(), c.steps.has_value());
        if (!steps)
            continue;
        QStringList names;
        for (const ReloadStep &s : *steps)
            names << s.name;
        // List equality includes the order, so the same providers in another sequence fail.
        EXPECT_EQ(names, *c.steps);
    }
    // No item of the settings section has a pull.
    ProviderContainer container;
    for (const ShellItem *item : sectionItems(ShellSection::settings))
        EXPECT_FALSE(reloadFor(container, *item, ana())) << item->id.toStdString();
}

// Covers the two ends of a pull that has a row: no steps for this account, and a step whose load
// fails.
TEST(ShellReloadTest, APullEndsAtOnceWithNothingToReloadAndCompletesWhenALoadFails)
{
    installItemReloads();
    ShellHarness h;
    const Account platformNone = shellAccount("P", "superadmin", "company", "platform", { "home" }, {});
    auto empty = reloadFor(*h.container, requireShellItem(u"home.overview"), platformNone);
    ASSERT_TRUE(empty);
    // Checked without turning the event loop, so the task must already be finished when the call
    // returns.
    EXPECT_TRUE((*empty)().isReady()) << "nothing to refresh ends at once";

    // A briefing that is shown, then fails on the pull: the pull still completes normally.
    h.server.on("GET", "/briefing*", FakeResponse::error(500, "server_error", "Fallo"));
    // The subscription has to live through the pull: as RefreshAndWaitTest shows, refreshing a
    // provider nobody watches loads nothing, and the request count would not rise.
    auto sub = h.container->watch(briefingProvider, [](const auto &) {});
    // The first load must settle before the requests are counted, so that the one added below can
    // only come from the pull.
    ASSERT_TRUE(spinUntil([&] { return !h.container->read(briefingProvider).isLoading(); }));
    const int before = h.server.requestCount();
    auto pull = reloadFor(*h.container, requireShellItem(u"home.briefing"), ana());
    ASSERT_TRUE(pull);
    EXPECT_NO_THROW(await((*pull)()));
    EXPECT_EQ(h.server.requestCount(), before + 1) << "the pull loaded the briefing again";
    EXPECT_TRUE(h.container->read(briefingProvider).hasError()) << "the screen shows the provider's failure";
}
