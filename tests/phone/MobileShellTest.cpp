/*
 * Drives the phone shell with clicks, drags, the wheel and Back, then checks the widgets, the
 * shell state, the requests the fake server received and the recorded window calls. The
 * PhoneHarness cases show the phone shell by itself; the cases built on Home show the full
 * HomeScreen and resize it across 640 pixels, where it swaps the desktop shell for the phone one.
 * Test screens are installed before the shell is shown, and a tab builds its screen on the first
 * visit. Requests and swaps finish in the event loop, so tests wait or settle before they check
 * the outcome.
 */
#include "PhoneHarness.h"

#include "app/ItemScreens.h"
#include "core/widgets/FilterChip.h"
#include "core/widgets/SystemBack.h"
#include "features/assistant/application/AssistantController.h"
#include "features/home/presentation/HomeScreen.h"
#include "features/messages/application/ThreadController.h"
#include "features/shell/presentation/AppShell.h"
#include "features/shell/presentation/DesktopEntrance.h"
#include "features/shell/presentation/MobileMoreScreen.h"
#include "features/tasks/application/TasksController.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QWheelEvent>

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

namespace {

// Gives tab 0 Inicio, tab 1 Tareas and tab 2 "Más"; the tab numbers in the cases below rely on it.
Account shellHomeAndTasks()
{
    return shellAccount("Tomás Gil", "member", "company", "owner", { "home", "tasks" }, { "work.assigned" });
}

// A tasks screen that watches its list, as the real one does; it counts how often it was built.
struct TasksProbe : QWidget
{
    TasksProbe(ProviderContainer &c, TaskView view, QWidget *p) : QWidget(p), link(c)
    {
        // The callback can stay empty: watching the list is what matters, since the request counts
        // and the pull depend on it.
        link.watch(tasksControllerProvider(view), [](const auto &) { });
    }
    ContainerLink link;
};

struct Screens
{
    Screens()
    {
        // The builder holds this, so the Screens object has to stay alive and in place for as long
        // as a shell may build a tasks screen.
        ShellScreens::install<TasksScreenArgs>([this](ProviderContainer &c, const TasksScreenArgs &a, QWidget *p) {
            ++tasksBuilt;
            auto *w = new TasksProbe(c, taskViewOf(a.view), p);
            w->setObjectName(QStringLiteral("tasks ") + a.title);
            return w;
        });
    }
    int tasksBuilt = 0;
};

// Moves in six steps so that the receiver sees the distance grow as in a real drag. From y 20 to
// 220 the moves land on 53, 87, 120, 153, 187 and 220. Multiplying before dividing makes the last
// one hit the end point exactly; a rounded step of 33 added six times would stop at 218.
void drag(QWidget *w, QPoint from, QPoint to)
{
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    const int steps = 6;
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(w, from + (to - from) * i / steps);
    QTest::mouseRelease(w, Qt::LeftButton, {}, to);
}

// A scroll area gets its mouse and wheel events on the viewport, so gestures are sent there. A
// screen without one gets them on its own widget.
QWidget *pullTarget(ItemContent *content)
{
    auto *area = content->findChild<QAbstractScrollArea *>();
    return area ? area->viewport() : content->content();
}

} // namespace

TEST(PhoneShell, ANeverShownTabBuildsNothingAndSendsNothing)
{
    PhoneHarness p;
    Screens screens;
    auto *shell = p.show(shellHomeAndTasks());
    // Lets pending work run first; otherwise the zero counts below could merely be early.
    PhoneHarness::settle();
    EXPECT_EQ(shell->bottomBar()->labels(), (QStringList { "Inicio", "Tareas", "Más" }));
    EXPECT_EQ(shell->layer(1), nullptr);
    EXPECT_EQ(shell->layer(2), nullptr);
    EXPECT_EQ(screens.tasksBuilt, 0);
    EXPECT_EQ(p.requestsTo(QStringLiteral("/tasks")), 0);

    p.click(shell->bottomBar()->destination(1));
    ASSERT_NE(shell->layer(1), nullptr);
    EXPECT_EQ(screens.tasksBuilt, 1);
    // The click builds the screen at once, but its request reaches the server later.
    ASSERT_TRUE(p.h.server.waitForRequests(1));
    EXPECT_EQ(p.h.server.requestsTo("GET", "/tasks").size(), 1u);
    EXPECT_EQ(p.h.state().item->id, QStringLiteral("home.overview")) << "a bar tap leaves the shell state alone";
    EXPECT_FALSE(shell->layer(0)->isVisible()) << "the hidden tab is not painted";
}

TEST(PhoneShell, AHiddenTabKeepsItsPagesAndScrollPosition)
{
    PhoneHarness p;
    auto *shell = p.show(ana());
    p.click(shell->bottomBar()->destination(3));
    auto *more = shell->findChild<MobileMoreScreen *>();
    ASSERT_NE(more, nullptr);
    // A scroll bar clamps setValue to its maximum, so on a shorter page the position 100 could not
    // be set, let alone kept.
    ASSERT_GT(more->verticalScrollBar()->maximum(), 100) << "the page is longer than the window";
    more->verticalScrollBar()->setValue(100);
    p.click(QStringLiteral("more-home.briefing"));
    // Kept to compare identity: coming back must show this very widget and not a newly built page
    // for the same item.
    auto *briefing = shell->topPage();
    p.click(shell->bottomBar()->destination(0));
    EXPECT_FALSE(briefing->isVisible());
    p.click(shell->bottomBar()->destination(3));
    EXPECT_EQ(shell->topPage(), briefing) << "the page is still there";
    p.click(qobject_cast<MobilePushedPage *>(briefing)->backButton());
    EXPECT_EQ(shell->findChild<MobileMoreScreen *>(), more);
    EXPECT_EQ(more->verticalScrollBar()->value(), 100);
}

TEST(PhoneShell, ChipsOnlyWithTwoItemsOutsideHomeAndTheySelect)
{
    {
        PhoneHarness p;
        Screens screens;
        auto *shell = p.show(shellHomeAndTasks());
        EXPECT_EQ(shell->tabRoot(0)->chips(), nullptr) << "never on home";
        p.click(shell->bottomBar()->destination(1));
        MobileTabRoot *tasks = shell->tabRoot(1);
        ASSERT_NE(tasks->chips(), nullptr);
        QStringList labels;
        for (FilterChip *c : tasks->chipButtons())
            labels << c->text();
        // Five chips, in the order of the section's items. Items the account may not use get none:
        // for the business account the same section has seven.
        EXPECT_EQ(labels, (QStringList { "Todas las tareas", "Pendientes", "Completadas", "Prioritarias", "Asignadas a mí" }));
        EXPECT_TRUE(tasks->chipButtons()[0]->isChecked());
        // The chip changes the shared shell state, and the tab follows by taking the item as its
        // new root. tasks is still used afterwards, so the tab root swaps its content in place and
        // isn't rebuilt.
        p.click(QStringLiteral("chip-tasks.pending"));
        EXPECT_EQ(p.h.state().item->id, QStringLiteral("tasks.pending"));
        EXPECT_TRUE(tasks->chipButtons()[1]->isChecked());
        EXPECT_FALSE(tasks->chipButtons()[0]->isChecked());
        EXPECT_EQ(tasks->content()->item().id, QStringLiteral("tasks.pending"));
        EXPECT_EQ(shell->model().shownTab(), 1);
    }
    {
        // The calendar keeps only the reminders for this account: one item, no chips.
        PhoneHarness p;
        auto *shell = p.show(shellAccount("Leo", "member", "company", "owner", { "home", "calendar" }, {}));
        ASSERT_EQ(shell->bottomBar()->labels(), (QStringList { "Inicio", "Calendario", "Más" }));
        p.click(shell->bottomBar()->destination(1));
        EXPECT_EQ(shell->tabRoot(1)->chips(), nullptr);
    }
}

TEST(PhoneShell, TheMorePageListsBriefingUnderHomeAndNoQuickSectionAndPushesOnItself)
{
    PhoneHarness p;
    auto *shell = p.show(ana());
    p.click(shell->bottomBar()->destination(3));
    auto *more = shell->findChild<MobileMoreScreen *>();
    ASSERT_NE(more, nullptr);
    auto *home = more->findChild<QWidget *>(QStringLiteral("moreCard-home"));
    ASSERT_NE(home, nullptr);
    // home has a tab, but that tab opens home.overview; the briefing would be out of reach if the
    // page skipped the whole section.
    EXPECT_NE(home->findChild<QWidget *>(QStringLiteral("more-home.briefing")), nullptr);
    EXPECT_EQ(home->findChild<QWidget *>(QStringLiteral("more-home.overview")), nullptr);
    for (const char *quick : { "business", "chat" })
        EXPECT_EQ(more->findChild<QWidget *>(QStringLiteral("moreCard-") + QString::fromLatin1(quick)), nullptr) << quick;
    // The briefing opens over "Más" (tab 3), and doesn't jump to the home tab although it belongs
    // to home.
    p.click(QStringLiteral("more-home.briefing"));
    EXPECT_EQ(shell->model().shownTab(), 3);
    ASSERT_NE(shell->topPage(), nullptr);
    EXPECT_EQ(shell->topPage()->objectName(), QStringLiteral("page-home.briefing"));
}

TEST(PhoneShell, APullReloadsTheWatchedListAndEndsAlsoOnFailure)
{
    PhoneHarness p;
    Screens screens;
    int listed = 0;
    bool fail = false;
    // The handler reads fail when a request arrives, so setting it before a pull decides how that
    // pull is answered.
    p.h.server.on("GET", "/tasks", [&](const RecordedRequest &) {
        ++listed;
        return fail ? FakeResponse::error(500, "server_error", "Fallo") : FakeResponse::json(200, "[]");
    });
    auto *shell = p.show(shellHomeAndTasks());
    p.click(shell->bottomBar()->destination(1));
    // The first load must be over before the pulls, or its request would be mixed into their
    // counts.
    ASSERT_TRUE(spinUntil([&] { return listed == 1; }));
    PhoneHarness::settle();
    ItemContent *content = shell->shownContent();
    ASSERT_NE(content, nullptr);
    ASSERT_TRUE(content->hasPull());
    EXPECT_EQ(content->item().id, QStringLiteral("tasks.all"));

    for (bool failing : { false, true }) {
        SCOPED_TRACE(failing);
        fail = failing;
        const int before = listed;
        // Looked up for each pull, so that no pointer is held across a reload.
        QWidget *target = pullTarget(content);
        // 200 pixels are enough to start a reload; the 20 pixels tried further down are not.
        drag(target, QPoint(100, 20), QPoint(100, 220));
        // Checked before the wait below lets the answer in, since the indicator is gone once the
        // reload ends.
        EXPECT_TRUE(content->isRefreshing());
        EXPECT_TRUE(content->indicator()->isVisible());
        EXPECT_TRUE(content->indicator()->isSpinning());
        // An error has to end the reload as well, or the indicator would spin forever and this
        // wait would fail.
        ASSERT_TRUE(spinUntil([&] { return !content->isRefreshing(); }));
        EXPECT_EQ(listed, before + 1);
        EXPECT_FALSE(content->indicator()->isVisible());
    }

    // The wheel at the top pulls too; a short drag does not.
    const int before = listed;
    // before was read ahead of both gestures, so before + 1 at the end also proves that the short
    // drag sent no request.
    drag(pullTarget(content), QPoint(100, 20), QPoint(100, 40));
    EXPECT_FALSE(content->isRefreshing());
    QWidget *target = pullTarget(content);
    // An angle of 120 is one notch of the wheel, and a positive value scrolls up. The empty list
    // is already at its top, so the notch has nothing to scroll and becomes a pull.
    QWheelEvent wheel(QPointF(100, 20), target->mapToGlobal(QPointF(100, 20)), QPoint(), QPoint(0, 120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
    EXPECT_TRUE(content->isRefreshing());
    ASSERT_TRUE(spinUntil([&] { return !content->isRefreshing(); }));
    EXPECT_EQ(listed, before + 1);

    // No pull where the item has nothing to reload.
    p.click(QStringLiteral("mobile-settings"));
    ItemContent *appearance = shell->shownContent();
    ASSERT_NE(appearance, nullptr);
    EXPECT_EQ(appearance->item().id, QStringLiteral("settings.appearance"));
    EXPECT_FALSE(appearance->hasPull());
    EXPECT_EQ(appearance->indicator(), nullptr);
    drag(appearance->content(), QPoint(100, 20), QPoint(100, 220));
    EXPECT_FALSE(appearance->isRefreshing());
}

// A tap that opens a page or shows another tab leaves no button of the new page focused (it would
// wear a keyboard focus ring after a mouse tap).
TEST(PhoneShell, NewPagesAndTabsTakeNoFocusFromTheTap)
{
    PhoneHarness p;
    auto *shell = p.show(ana());
    // Qt reports a focus widget only for the active window; without this the focus checks would
    // have nothing to look at.
    QApplication::setActiveWindow(p.h.root.get());
    p.click(shell->bottomBar()->destination(3));
    auto *row = p.find(QStringLiteral("more-home.briefing"));
    ASSERT_NE(row, nullptr);
    // Sets up the case that matters: when a focused widget is hidden, Qt passes the focus on to
    // another one, which could be the Back button of the new page.
    row->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), row) << "the window is active";
    p.click(row);
    ASSERT_EQ(shell->topPage()->objectName(), QStringLiteral("page-home.briefing"));
    EXPECT_FALSE(shell->topPage()->findChild<QWidget *>(QStringLiteral("pageBack"))->hasFocus());

    // Back twice: the "Más" page again, then the home tab.
    p.click(shell->topPage(), Qt::BackButton);
    // topPage is asked again because the first Back has already left the page it returned before.
    p.click(shell->topPage(), Qt::BackButton);
    ASSERT_EQ(shell->model().shownTab(), 0);
    auto *bell = shell->tabRoot(0)->findChild<QWidget *>(QStringLiteral("mobile-notifications"));
    ASSERT_NE(bell, nullptr);
    EXPECT_FALSE(bell->hasFocus());
}

TEST(PhoneShell, TheTopBarOpensSettingsItemsForAnAccountWithoutTheSettingsSection)
{
    PhoneHarness p;
    auto *shell = p.show(shellAccount("Eva", "member", "company", "owner", { "home" }, {}));
    p.click(QStringLiteral("mobile-settings"));
    EXPECT_EQ(p.h.state().item->id, QStringLiteral("settings.appearance"));
    EXPECT_EQ(p.h.state().section, ShellSection::settings);
    EXPECT_EQ(shell->topPage()->objectName(), QStringLiteral("page-settings.appearance"));
    p.click(QStringLiteral("mobile-notifications"));
    EXPECT_EQ(p.h.state().item->id, QStringLiteral("settings.notifications"));
    // The root, settings.appearance and settings.notifications: the second item is pushed over the
    // first and doesn't replace it.
    EXPECT_EQ(shell->layer(0)->count(), 3) << "pages go on the shown tab";
}

TEST(PhoneShell, TheMouseBackButtonDrivesBack)
{
    PhoneHarness p;
    auto *shell = p.show(shellHomeAndTasks());
    p.click(shell->bottomBar()->destination(1));
    p.click(QStringLiteral("mobile-settings"));
    ASSERT_EQ(shell->layer(1)->count(), 2);
    auto *page = qobject_cast<MobilePushedPage *>(shell->topPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("pageTitle")), nullptr) << "titled only for the chat";

    // Back goes one level at a time: this click removes the page, the next one goes from Tareas to
    // the home tab, and only a third Back reaches the window.
    p.click(page->content(), Qt::BackButton);
    EXPECT_EQ(shell->layer(1)->count(), 1);
    p.click(shell->shownContent(), Qt::BackButton);
    EXPECT_EQ(shell->model().shownTab(), 0);
    // Nothing may ask the window to close while there was still a page or a tab to leave.
    EXPECT_TRUE(p.h.windows->calls.isEmpty());
    // The Back key, which is how Qt delivers Android's system Back, takes the same path as the
    // mouse button.
    QTest::keyClick(shell->shownContent(), Qt::Key_Back);
    EXPECT_EQ(p.h.windows->calls, QStringList { "requestClose" });
}

// A screen with a page of its own open (a thread over its list).
struct BackTakerProbe : QWidget, SystemBackTaker
{
    using QWidget::QWidget;
    // Returns the old value and closes in one go: the first Back gets true and is used up here,
    // the next gets false and is left to the shell, until a test sets open again.
    bool takeSystemBack() override { return std::exchange(open, false); }
    bool open = true;
};

TEST(PhoneShell, TheSystemBackLeavesAScreensOwnPageFirst)
{
    PhoneHarness p;
    BackTakerProbe *probe = nullptr;
    ShellScreens::install<TasksScreenArgs>([&probe](ProviderContainer &, const TasksScreenArgs &, QWidget *parent) {
        probe = new BackTakerProbe(parent);
        return probe;
    });
    auto *shell = p.show(shellHomeAndTasks());
    p.click(shell->bottomBar()->destination(1));
    ASSERT_NE(probe, nullptr);
    // The key is tried first and the mouse button after reopening, so both ways of going back are
    // shown to ask the screen before the shell.
    QTest::keyClick(shell->shownContent(), Qt::Key_Back);
    EXPECT_FALSE(probe->open);
    EXPECT_EQ(shell->model().shownTab(), 1) << "the screen took the Back";
    probe->open = true;
    p.click(shell->shownContent(), Qt::BackButton);
    EXPECT_FALSE(probe->open);
    EXPECT_EQ(shell->model().shownTab(), 1);
    p.click(shell->shownContent(), Qt::BackButton);
    EXPECT_EQ(shell->model().shownTab(), 0) << "nothing of the screen's open: the shell goes back";
}

TEST(PhoneShell, BackOnTheRootOfHomeAsksTheWindowToClose)
{
    PhoneHarness p;
    auto *shell = p.show(ana());
    // No page to pop and no earlier tab to return to, so the close request is what remains. The
    // whole list is compared: it must be sent exactly once.
    p.click(shell->tabRoot(0), Qt::BackButton);
    EXPECT_EQ(p.h.windows->calls, QStringList { "requestClose" });
}

TEST(PhoneShell, ThePushedPageBackButtonAndTheChatTitle)
{
    PhoneHarness p;
    auto *shell = p.show(shellHomeAndTasks());
    // Selected through the controller and not by a tap, so the shell has to react to the state
    // change. This account has no chat tab, and the chat becomes a page on the home tab.
    p.h.shell().selectItem(ShellSection::chat, requireShellItem(u"chat.main"));
    PhoneHarness::settle();
    auto *page = qobject_cast<MobilePushedPage *>(shell->topPage());
    ASSERT_NE(page, nullptr);
    auto *title = page->findChild<QLabel *>(QStringLiteral("pageTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Conversación"));
    p.click(page->backButton());
    // The widget stack and the model both track the pages. If only one dropped the page, the next
    // Back would act on something the other no longer has.
    EXPECT_EQ(shell->layer(0)->count(), 1);
    EXPECT_TRUE(shell->model().pages(0).empty());
}

namespace {

struct Home
{
    Home() : h(false)
    {
        // Answers requests without a route of their own with an empty list. The summary and the
        // unread count are objects, so they get separate answers below.
        h.server.setFallback([](const RecordedRequest &) { return FakeResponse::json(200, "[]"); });
        h.server.on("GET", "/tasks/summary", FakeResponse::json(200, R"({"pending":1,"completed":0,"overdue":0,"total":1})"));
        h.server.on("GET", "/messages/unread", FakeResponse::json(200, R"({"unread":0})"));
        // Starts at 1200 pixels, wide enough for the desktop shell.
        home = h.show(new HomeScreen(*h.container, ana()), QSize(1200, 800));
        // The assistant's greeting over the shell comes and goes on its own; these cases count the
        // shells only.
        h.advance(0ms);
        h.container->notifier(assistantControllerProvider)->welcomeFinished();
        PhoneHarness::settle();
    }
    // The order matters: the resize starts the swap, settling lets it happen, and the flush then
    // handles the provider releases it left behind. The height stays at 800, so only the width can
    // cause a swap.
    void width(int w)
    {
        h.root->resize(w, 800);
        PhoneHarness::settle();
        h.container->flushReleases();
    }
    ShellHarness h;
    HomeScreen *home;
};

// A number from 0 to 5 for comparing before and after. It asks exists and doesn't read the
// providers, since reading one would bring it to life and spoil the count.
int liveProviders(ProviderContainer &c)
{
    int n = 0;
    for (const ProviderBase *p : std::initializer_list<const ProviderBase *> { &shellControllerProvider,
             &mobileWelcomeProvider, &taskSummaryProvider, &unreadMessagesProvider, &tasksControllerProvider(TaskView::all) })
        n += c.exists(*p) ? 1 : 0;
    return n;
}

} // namespace

TEST(PhoneShell, ShrinkingShowsTheHomeTabAndTheStateSurvivesTheSwap)
{
    Home f;
    f.h.shell().selectItem(ShellSection::calendar, requireShellItem(u"meetings.next"));
    // The widest phone layout: at 640 the desktop shell is back.
    f.width(639);
    auto *phone = qobject_cast<MobileShell *>(f.home->shell());
    ASSERT_NE(phone, nullptr);
    EXPECT_EQ(phone->model().shownTab(), 0);
    // The new phone shell starts on home and doesn't open the item selected earlier, yet the state
    // keeps that item, so the desktop shell can show it again after growing.
    EXPECT_EQ(phone->shownContent()->item().id, QStringLiteral("home.overview"));
    EXPECT_TRUE(phone->model().pages(0).empty());
    EXPECT_EQ(f.h.state().item->id, QStringLiteral("meetings.next"));
}

// The shell swapped out is hidden at once and deleted once the new one is on screen.
TEST(PhoneShell, TheOldShellHidesAtOnceAndGoesSoonAfter)
{
    Home f;
    // A QPointer turns null when its widget is deleted, which lets the test tell a hidden shell
    // from a deleted one.
    const QPointer<QWidget> desktop = f.home->shell();
    ASSERT_NE(qobject_cast<AppShell *>(desktop.data()), nullptr);
    f.width(600);
    ASSERT_NE(qobject_cast<MobileShell *>(f.home->shell()), nullptr);
    // Still alive at this point, which also makes the visibility check on the next line valid.
    ASSERT_TRUE(desktop);
    EXPECT_FALSE(desktop->isVisible());
    f.h.advance(250ms);
    PhoneHarness::settle();
    EXPECT_FALSE(desktop);
}

TEST(PhoneShell, ResizingAcross640SwapsShellsKeepsTheStateReplaysTheEntranceAndLeaksNothing)
{
    Home f;
    ASSERT_NE(qobject_cast<AppShell *>(f.home->shell()), nullptr);
    // Lets the first entrance finish, so that a value under 1 after the swap can only come from a
    // replay.
    f.h.advance(4000ms);
    f.h.shell().selectItem(ShellSection::tasks, requireShellItem(u"tasks.done"));
    f.width(639);
    ASSERT_NE(qobject_cast<MobileShell *>(f.home->shell()), nullptr);
    // 639 and 640 sit on the two sides of the limit, so an off-by-one in the comparison fails
    // here.
    f.width(640);
    auto *desktop = qobject_cast<AppShell *>(f.home->shell());
    ASSERT_NE(desktop, nullptr);
    EXPECT_EQ(f.h.state().item->id, QStringLiteral("tasks.done"));
    EXPECT_LT(desktop->entrance()->value(), 1.0) << "the entrance plays again";
    f.h.advance(4000ms);
    EXPECT_DOUBLE_EQ(desktop->entrance()->value(), 1.0);

    // One more round trip before counting, so that whatever is created once and kept is already in
    // the baseline. The advance gives replaced shells time to be deleted.
    f.width(639);
    f.width(1200);
    f.h.advance(4000ms);
    const auto widgets = QApplication::allWidgets().size();
    const int providers = liveProviders(*f.h.container);
    // Ten round trips make twenty swaps; a single widget left behind per trip would show up as ten
    // extra.
    for (int i = 0; i < 10; ++i) {
        f.width(600);
        f.width(1200);
    }
    // Old shells outlive the swap for a moment, so counting without this wait would take them for
    // leaks.
    f.h.advance(4000ms);
    EXPECT_EQ(QApplication::allWidgets().size(), widgets);
    EXPECT_EQ(liveProviders(*f.h.container), providers);
    EXPECT_EQ(f.h.state().item->id, QStringLiteral("tasks.done"));
}

TEST(PhoneShell, AScreenWithItsOwnPullKeepsIt)
{
    PhoneHarness p;
    ShellScreens::install<TasksScreenArgs>([](ProviderContainer &, const TasksScreenArgs &, QWidget *parent) {
        auto *own = new QScrollArea(parent);
        // The mark sits on the screen's own scroll area and tells ItemContent to leave pulling to
        // it.
        own->setProperty(ItemContent::ownPullProperty, true);
        own->setWidget(new QWidget(own));
        return own;
    });
    auto *shell = p.show(shellHomeAndTasks());
    p.click(shell->bottomBar()->destination(1));
    ItemContent *content = shell->shownContent();
    // hasPull still says yes, because the item can be reloaded; what must not happen is that the
    // drag below starts the shell's own refresh on top of the screen's.
    ASSERT_TRUE(content->hasPull());
    EXPECT_EQ(content->findChildren<QAbstractScrollArea *>().size(), 1) << "no second scrolling page";
    drag(pullTarget(content), QPoint(100, 20), QPoint(100, 220));
    EXPECT_FALSE(content->isRefreshing());
    // Either form is accepted, no indicator at all or a hidden one; the null test comes first so
    // that the second part is only reached with an indicator.
    EXPECT_TRUE(!content->indicator() || !content->indicator()->isVisible());
}
