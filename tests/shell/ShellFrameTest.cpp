// The signed-in desktop frame: which shell a width gives, the title bar, the panels and their
// barrier, the counters behind the badges and the entrance.
#include "ClientShellParts.h"
#include "ShellHarness.h"

#include "core/platform/HeapTrim.h"
#include "core/widgets/AnimatedSwitcher.h"
#include "core/widgets/KivoLogo.h"
#include "core/widgets/MotionEffect.h"
#include "core/widgets/PlainLabel.h"
#include "features/auth/presentation/ProfileMenu.h"
#include "features/home/presentation/HomeScreen.h"
#include "features/shell/presentation/AppShell.h"
#include "features/shell/presentation/DesktopEntrance.h"
#include "features/shell/presentation/FloatingPanelHost.h"
#include "features/shell/presentation/NavRail.h"
#include "features/shell/presentation/NavRailItem.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

namespace {

const QByteArray taskSummary = R"({"all":12,"pending":7,"completed":5,"priority":0,"mine":4,"can_create":true})";

// A screen that counts what is built and what reaches it.
struct CountingScreens
{
    int built = 0;
    int presses = 0;
    QStringList shown;
    CountingScreens()
    {
        auto screen = [this](const QString &name, QWidget *parent) {
            ++built;
            shown << name;
            auto *w = new Pressable(this, parent);
            w->setObjectName(name);
            return w;
        };
        ShellScreens::install<HomeOverviewArgs>(
            [screen](ProviderContainer &, const HomeOverviewArgs &, QWidget *p) { return screen("home", p); });
        ShellScreens::install<TasksScreenArgs>([screen](ProviderContainer &, const TasksScreenArgs &a, QWidget *p) {
            return screen(QStringLiteral("tasks ") + a.title, p);
        });
    }
    struct Pressable : QWidget
    {
        Pressable(CountingScreens *s, QWidget *p) : QWidget(p), screens(s) { }
        void mousePressEvent(QMouseEvent *) override { ++screens->presses; }
        CountingScreens *screens;
    };
};

struct Frame
{
    explicit Frame(Account account = ana(), bool reduced = true, QSize size = QSize(1200, 800),
        QString kind = QStringLiteral("desktop"))
        : h(reduced, std::move(kind))
    {
        h.server.on("GET", "/tasks/summary", FakeResponse::json(200, taskSummary));
        h.server.on("GET", "/messages/unread", FakeResponse::json(200, R"({"unread":3})"));
        h.server.on("GET", "/meetings/summary", FakeResponse::json(200, R"({"upcoming":2,"today":1,"can_create":true})"));
        home = h.show(new HomeScreen(*h.container, std::move(account)), size);
    }
    AppShell *shell() const { return qobject_cast<AppShell *>(home->shell()); }
    template<typename T = QWidget>
    T *find(const QString &name) const
    {
        return home->findChild<T *>(name);
    }
    void click(const QString &name)
    {
        auto *w = find(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        drainEvents();
    }
    QString panelKey() const { return shell()->panels()->key(); }

    ShellHarness h;
    CountingScreens screens;
    HomeScreen *home;
};

} // namespace

TEST(ShellFrameTest, TheWidthPicksTheShellAndCrossingKeepsTheSelection)
{
    Frame f(ana(), true, QSize(640, 800));
    ASSERT_NE(f.shell(), nullptr) << "640 is desktop";
    f.h.shell().selectItem(ShellSection::tasks, requireShellItem(u"tasks.pending"));
    f.h.root->resize(639, 800);
    drainEvents();
    EXPECT_FALSE(f.home->isDesktop());
    EXPECT_EQ(f.home->shell()->objectName(), QStringLiteral("mobileShell"));
    f.h.container->flushReleases();
    EXPECT_EQ(f.h.state().item->id, QStringLiteral("tasks.pending")) << "the state survives the swap";
    f.h.root->resize(900, 800);
    drainEvents();
    ASSERT_NE(f.shell(), nullptr);
    EXPECT_EQ(f.h.state().item->id, QStringLiteral("tasks.pending"));
    EXPECT_EQ(f.shell()->content()->objectName(), QStringLiteral("tasks Pendientes"));
}

TEST(ShellFrameTest, EscapeOrTheBarrierClosesTheCardAndTheClickStopsThere)
{
    Frame f;
    f.click(QStringLiteral("nav-tasks"));
    EXPECT_EQ(f.panelKey(), QStringLiteral("panel-tasks"));
    QTest::keyClick(f.shell(), Qt::Key_Escape);
    EXPECT_EQ(f.panelKey(), QStringLiteral("panel-closed"));

    f.click(QStringLiteral("nav-tasks"));
    auto *barrier = f.find(QStringLiteral("panel-barrier"));
    ASSERT_TRUE(barrier && barrier->isVisible());
    const int presses = f.screens.presses;
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(800, 400));
    drainEvents();
    EXPECT_EQ(f.panelKey(), QStringLiteral("panel-closed"));
    EXPECT_EQ(f.screens.presses, presses) << "the click never reaches the content";
    EXPECT_FALSE(barrier->isVisible());
    // With no panel the content takes the click again.
    QTest::mouseClick(f.shell()->content(), Qt::LeftButton);
    EXPECT_EQ(f.screens.presses, presses + 1);
}

TEST(ShellFrameTest, SectionsOpenTheirOnlyItemOrToggleTheirCardWithoutBuildingScreens)
{
    // A first-release account whose team section holds only "team.members".
    Frame f(bruno());
    const int built = f.screens.built;
    f.click(QStringLiteral("nav-tasks"));
    EXPECT_EQ(f.panelKey(), QStringLiteral("panel-tasks"));
    f.click(QStringLiteral("nav-tasks"));
    EXPECT_EQ(f.panelKey(), QStringLiteral("panel-closed"));
    EXPECT_EQ(f.screens.built, built) << "cards open and close without constructing a screen";
    f.click(QStringLiteral("nav-team"));
    EXPECT_EQ(f.h.state().item->id, QStringLiteral("team.members")) << "a one-item section opens its item";
    EXPECT_EQ(f.panelKey(), QStringLiteral("panel-closed"));
    // Choosing in the card shows the item and closes the card.
    f.click(QStringLiteral("nav-tasks"));
    f.click(QStringLiteral("panel-item-tasks.done"));
    EXPECT_EQ(f.h.state().item->id, QStringLiteral("tasks.done"));
    EXPECT_EQ(f.panelKey(), QStringLiteral("panel-closed"));
}

TEST(ShellFrameTest, TheBadgeCountersAreAskedForByRoleAndFirstReleaseOnly)
{
    struct Case
    {
        const char *name;
        Account account;
        bool tasks;
        bool unread;
    };
    const Case cases[] = {
        { "owner", ana(), true, true },
        { "superadmin", diego(), false, false },
        { "first release", bruno(), true, false },
        // No tasks or team entry, yet both counters are asked for.
        { "personal", elena(), true, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Frame f(c.account);
        if (c.tasks || c.unread) {
            ASSERT_TRUE(f.h.server.waitForRequests(int(c.tasks) + int(c.unread)));
        }
        drainEvents();
        EXPECT_EQ(f.h.server.requestsTo("GET", "/tasks/summary").size(), c.tasks ? 1u : 0u);
        EXPECT_EQ(f.h.server.requestsTo("GET", "/messages/unread").size(), c.unread ? 1u : 0u);
        if (!c.tasks) {
            EXPECT_FALSE(f.shell()->tasksBadge());
        }
        if (!c.unread) {
            EXPECT_FALSE(f.shell()->unreadBadge());
        }
    }
}

TEST(ShellFrameTest, CountsAreAbsentWhileLoadingThenShownZeroIncluded)
{
    ShellHarness h(true);
    CountingScreens screens;
    h.server.on("GET", "/tasks/summary", FakeResponse::json(200, taskSummary).after(300ms));
    h.server.on("GET", "/messages/unread", FakeResponse::json(200, R"({"unread":0})"));
    auto *home = h.show(new HomeScreen(*h.container, ana()));
    auto *shell = qobject_cast<AppShell *>(home->shell());
    ASSERT_NE(shell, nullptr);
    h.shell().toggleSection(ShellSection::tasks);
    drainEvents();
    auto *row = home->findChild<PanelRow *>(QStringLiteral("panel-item-tasks.priority"));
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->count()) << "loading: no counts";
    EXPECT_FALSE(shell->tasksBadge());
    ASSERT_TRUE(spinUntil([&] { return row->count().has_value(); }));
    EXPECT_EQ(*row->count(), 0) << "0 is shown";
    EXPECT_EQ(*home->findChild<PanelRow *>(QStringLiteral("panel-item-tasks.all"))->count(), 12);
    EXPECT_FALSE(home->findChild<PanelRow *>(QStringLiteral("panel-item-tasks.team"))->count());
    EXPECT_EQ(shell->tasksBadge(), 7);
    ASSERT_TRUE(spinUntil([&] { return shell->unreadBadge().has_value(); }));
    EXPECT_EQ(*shell->unreadBadge(), 0);
    EXPECT_EQ(NavRailItem::badgeText(shell->unreadBadge()), QString()) << "a badge of 0 draws no pill";
    EXPECT_TRUE(h.server.requestsTo("GET", "/meetings/summary").empty()) << "the tasks card watches only its counter";
}

TEST(ShellFrameTest, TheEntrancePutsRailAndContentInPlaceOverTime)
{
    ShellHarness h(false);
    CountingScreens screens;
    h.server.setFallback([](const RecordedRequest &) { return FakeResponse::hanging(); });
    auto *home = h.show(new HomeScreen(*h.container, ana()));
    auto *shell = qobject_cast<AppShell *>(home->shell());
    ASSERT_NE(shell, nullptr);
    const int bodyWidth = shell->width();
    struct Step
    {
        int ms;
        int railX;
        double railOpacity;
        double contentShown;
    };
    const int centre = (bodyWidth - 220) / 2;
    const Step steps[] = {
        { 0, centre, 0.0, 0.0 },
        { 1088, centre, 1.0, 0.0 },
        { 1280, int(std::round(centre * (1 - AppShell::phasesAt(0.4).move))), 1.0, 0.0 },
        { 1792, 0, 1.0, AppShell::phasesAt(0.56).content },
        { 2048, 0, 1.0, 1.0 },
    };
    int at = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.ms);
        h.advance(std::chrono::milliseconds(s.ms - at));
        at = s.ms;
        // Animations move on the frame clock (about 60 frames a second): a moving rail shows the last
        // frame's place, at most one frame (17 ms) behind the moment asked for.
        const int lastFrameX = int(std::round(centre * (1 - AppShell::phasesAt((s.ms - 17) / 3200.0).move)));
        EXPECT_LE(shell->rail()->x(), std::max(s.railX, s.ms >= 17 ? lastFrameX : s.railX));
        EXPECT_GE(shell->rail()->x(), s.railX);
        const MotionLook rail = MotionEffect::lookOf(shell->rail());
        EXPECT_NEAR(rail.opacity, s.railOpacity, 1e-6);
        EXPECT_NEAR(rail.scaleY, 0.35 + 0.65 * s.railOpacity, 1e-6);
        const MotionLook content = MotionEffect::lookOf(shell->contentSwitcher());
        const double lastFrameShown = s.ms >= 17 ? AppShell::phasesAt((s.ms - 17) / 3200.0).content : 0.0;
        EXPECT_GE(content.opacity, std::min(lastFrameShown, s.contentShown) - 1e-6);
        EXPECT_LE(content.opacity, s.contentShown + 1e-6);
        EXPECT_NEAR(content.visibleFraction, content.opacity, 1e-6);
        EXPECT_EQ(shell->contentSwitcher()->geometry(), QRect(220, 0, bodyWidth - 220, shell->rail()->height()));
    }
    h.advance(2000ms);
    EXPECT_FALSE(shell->entrance()->isRunning());
    EXPECT_EQ(shell->rail()->graphicsEffect(), nullptr) << "no effect once in place";
    EXPECT_EQ(shell->contentSwitcher()->graphicsEffect(), nullptr);
}

TEST(ShellFrameTest, UnderReducedMotionEverythingIsInPlaceOnTheFirstFrame)
{
    Frame f(ana(), true);
    AppShell *shell = f.shell();
    EXPECT_EQ(shell->rail()->x(), 0);
    EXPECT_TRUE(MotionEffect::lookOf(shell->rail()).isIdentity());
    EXPECT_TRUE(MotionEffect::lookOf(shell->contentSwitcher()).isIdentity());
    for (auto *stage : shell->rail()->findChildren<EntranceStage *>())
        EXPECT_TRUE(MotionEffect::lookOf(stage->child()).isIdentity());
    // A content switch is immediate.
    f.h.shell().selectItem(ShellSection::tasks, requireShellItem(u"tasks.all"));
    EXPECT_FALSE(shell->contentSwitcher()->isSwitching());
    EXPECT_EQ(shell->contentSwitcher()->outgoing(), nullptr);
}

TEST(ShellFrameTest, TheTitleBarActsOnTheCurrentWindowAndWithoutOneDoesNothing)
{
    Frame f;
    f.click(QStringLiteral("title-minimize"));
    f.click(QStringLiteral("title-close"));
    auto *bar = f.find(QStringLiteral("titleBar"));
    // A drag moves the window; a click that does not move leaves it be.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(400, 20));
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(400, 20));
    QTest::mouseMove(bar, QPoint(430, 24));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(430, 24));
    EXPECT_EQ(f.h.windows->calls, (QStringList { "minimize", "requestClose", "startDragging" }));
    // A double click maximises and restores, and moves nothing: a window manager that takes the
    // pointer for a move at the first press would keep the second from the window.
    f.h.windows->calls.clear();
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(400, 20));
    EXPECT_EQ(f.h.windows->calls, QStringList { "toggleMaximized" });
    EXPECT_TRUE(f.h.windows->maximized);
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(400, 20));
    EXPECT_FALSE(f.h.windows->maximized);

    f.h.windows->calls.clear();
    f.h.windows->setHasWindow(false);
    f.click(QStringLiteral("title-minimize"));
    f.click(QStringLiteral("title-close"));
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(400, 20));
    QTest::mouseMove(bar, QPoint(430, 24));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(430, 24));
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(400, 20));
    EXPECT_TRUE(f.h.windows->calls.isEmpty());
}

// Below 640 pixels the frameless window has no title bar: on the desktop a drag on the phone shell's
// top bar moves it and a double click there maximises it and gives it its size back, as the title
// bar does. Its buttons keep their presses; on a phone the bar moves nothing.
TEST(ShellFrameTest, ANarrowDesktopWindowMovesByThePhoneTopBar)
{
    const struct
    {
        const char *name;
        const char *kind;
        const char *target; // a part of the bar, or none for a free spot on it
        QStringList calls;
    } cases[] = {
        { "a free spot of the bar", "desktop", nullptr, { "startDragging" } },
        { "the logo", "desktop", "logo", { "startDragging" } },
        { "Notificaciones", "desktop", "mobile-notifications", {} },
        { "Configuración", "desktop", "mobile-settings", {} },
        { "the profile menu", "desktop", "profile", {} },
        { "a phone", "android", nullptr, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Frame f(ana(), true, QSize(600, 800), QString::fromLatin1(c.kind));
        ASSERT_FALSE(f.home->isDesktop());
        QWidget *bar = nullptr;
        for (QWidget *w : f.home->findChildren<QWidget *>(QStringLiteral("mobileTopBar")))
            if (w->isVisible())
                bar = w;
        ASSERT_NE(bar, nullptr);
        QWidget *target = bar;
        QPoint at(bar->width() / 2, bar->height() / 2);
        if (!c.target) {
            ASSERT_EQ(bar->childAt(at), nullptr) << "nothing of the bar's own there";
        } else if (QLatin1String(c.target) == QLatin1String("logo")) {
            target = bar->findChild<KivoLogo *>();
        } else if (QLatin1String(c.target) == QLatin1String("profile")) {
            target = bar->findChild<ProfileMenu *>();
        } else {
            target = bar->findChild<QWidget *>(QString::fromLatin1(c.target));
        }
        ASSERT_NE(target, nullptr);
        if (target != bar)
            at = target->rect().center();
        f.h.windows->calls.clear();
        QTest::mousePress(target, Qt::LeftButton, {}, at);
        QTest::mouseMove(target, at + QPoint(30, 6));
        // Let go off the button, so nothing is clicked.
        QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(-40, -40));
        EXPECT_EQ(f.h.windows->calls, c.calls);

        f.h.windows->calls.clear();
        QTest::mouseDClick(target, Qt::LeftButton, {}, at);
        const bool moves = c.calls.contains(QStringLiteral("startDragging"));
        EXPECT_EQ(f.h.windows->calls, moves ? QStringList { "toggleMaximized" } : QStringList {});
        EXPECT_EQ(f.h.windows->maximized, moves);
        if (moves) {
            QTest::mouseDClick(target, Qt::LeftButton, {}, at);
            EXPECT_FALSE(f.h.windows->maximized) << "and back";
        }
    }
    // A click that does not move and a right drag move nothing; without a window nothing happens.
    Frame f(ana(), true, QSize(600, 800));
    QWidget *bar = f.home->findChild<QWidget *>(QStringLiteral("mobileTopBar"));
    ASSERT_NE(bar, nullptr);
    f.h.windows->calls.clear();
    const QPoint free(bar->width() / 2, bar->height() / 2);
    QTest::mouseClick(bar, Qt::LeftButton, {}, free);
    QTest::mousePress(bar, Qt::RightButton, {}, free);
    QTest::mouseMove(bar, free + QPoint(30, 6));
    QTest::mouseRelease(bar, Qt::RightButton, {}, free + QPoint(30, 6));
    f.h.windows->setHasWindow(false);
    QTest::mousePress(bar, Qt::LeftButton, {}, free);
    QTest::mouseMove(bar, free + QPoint(30, 6));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, free + QPoint(30, 6));
    QTest::mouseDClick(bar, Qt::LeftButton, {}, free);
    EXPECT_TRUE(f.h.windows->calls.isEmpty());
}

// The rail's floating label stands beside its row over the content and over an open panel, drawn
// above them, and lets the pointer through to what lies under it.
TEST(ShellFrameTest, TheRailsLabelStandsBesideItsRowAboveTheContentAndAnOpenPanel)
{
    const struct
    {
        const char *name;
        std::optional<ShellSection> panel;
        const char *row;
    } cases[] = {
        { "Tareas, nothing open", std::nullopt, "tasks" },
        { "KIVO Chat, nothing open", std::nullopt, "chat" },
        { "Calendario over its own panel", ShellSection::calendar, "calendar" },
        { "Tareas over the calendar panel", ShellSection::calendar, "tasks" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Frame f;
        if (c.panel) {
            f.h.shell().toggleSection(*c.panel);
            drainEvents();
        }
        QWidget *window = f.h.root.get();
        NavRailItem *row = f.shell()->rail()->row(QString::fromLatin1(c.row));
        ASSERT_NE(row, nullptr);
        const QPoint inside = row->rect().center();
        QEnterEvent enter { QPointF(inside), QPointF(inside), QPointF(row->mapToGlobal(inside)) };
        QCoreApplication::sendEvent(row, &enter);
        NavLabel *label = row->floatingLabel();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(labelLeftCentre(label), rowRightCentre(row, window) + QPoint(6, 0));

        // Nothing covers it: the window's picture there is the label's own, its rounded corners aside
        // (a grab of the label alone fills them with the window's background).
        const QImage shown = window->grab(label->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage own = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), own.size());
        const QRect box = own.rect().adjusted(9, 0, -9, 0);
        int differing = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x)
                differing += shown.pixel(x, y) != own.pixel(x, y);
        }
        EXPECT_EQ(differing, 0) << "of " << box.width() * box.height();

        // The pointer reaches what lies under it.
        QWidget *under = window->childAt(label->geometry().center());
        ASSERT_NE(under, nullptr);
        EXPECT_NE(under, label);
        QWidget *expected = c.panel ? static_cast<QWidget *>(f.shell()->panels()) : f.shell()->contentSwitcher();
        EXPECT_TRUE(expected->isAncestorOf(under)) << under->metaObject()->className();

        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(row, &leave);
        EXPECT_EQ(row->floatingLabel(), nullptr) << "neither hovered nor focused";
    }
}

TEST(ShellFrameTest, ACloseRequestWhileClosingIsPreventedOnlyTellsTheListeners)
{
    test::FakeNativeWindow window;
    struct Listener : WindowListener
    {
        int heard = 0;
        void onWindowCloseRequested() override { ++heard; }
    } listener;
    window.addListener(&listener);
    window.show();
    window.setPreventClose(true);
    window.requestClose();
    EXPECT_EQ(listener.heard, 1);
    EXPECT_TRUE(window.isVisible());
    window.setPreventClose(false);
    window.requestClose();
    EXPECT_EQ(listener.heard, 1);
    EXPECT_FALSE(window.isVisible());
    window.show();
    window.setPreventClose(true);
    window.close();
    EXPECT_FALSE(window.isVisible()) << "close is for good";
    EXPECT_EQ(listener.heard, 1);
}

// A second click on the section only shuts its panel: the shell state keeps that section until
// closePanel (Escape) goes back to the shown item's own section.
TEST(ShellFrameTest, TogglingAnOpenCardClosedLeavesTheRailOnThatSection)
{
    Frame f;
    f.h.shell().selectItem(ShellSection::tasks, requireShellItem(u"tasks.all"));
    f.click(QStringLiteral("nav-calendar"));
    f.click(QStringLiteral("nav-calendar"));
    EXPECT_EQ(f.panelKey(), QStringLiteral("panel-closed"));
    EXPECT_TRUE(f.find<NavRailItem>(QStringLiteral("nav-calendar"))->isSelected());
    EXPECT_FALSE(f.find<NavRailItem>(QStringLiteral("nav-tasks"))->isSelected());
    EXPECT_EQ(f.h.state().item->id, QStringLiteral("tasks.all"));
    QTest::keyClick(f.shell(), Qt::Key_Escape);
    EXPECT_TRUE(f.find<NavRailItem>(QStringLiteral("nav-tasks"))->isSelected()) << "Escape goes back to the item's section";
}

TEST(ShellFrameTest, EscapeWithNothingOpenStillPublishes)
{
    Frame f;
    int heard = 0;
    auto sub = f.h.container->listen(shellControllerProvider, [&](const ShellState &, const ShellState &) { ++heard; });
    QTest::keyClick(f.shell(), Qt::Key_Escape);
    EXPECT_EQ(heard, 1);
}

TEST(ShellFrameTest, ChoosingTheShownNewTaskAgainKeepsTheScreen)
{
    Frame f;
    const ShellItem &item = requireShellItem(u"tasks.new");
    f.h.shell().selectItem(ShellSection::tasks, item);
    QWidget *screen = f.shell()->content();
    const int built = f.screens.built;
    f.h.shell().selectItem(ShellSection::tasks, item);
    f.click(QStringLiteral("nav-tasks"));
    f.click(QStringLiteral("panel-item-tasks.new"));
    EXPECT_EQ(f.shell()->content(), screen) << "the same id keeps the same widget: no second form";
    EXPECT_EQ(f.screens.built, built);
    f.h.shell().selectItem(ShellSection::tasks, requireShellItem(u"tasks.all"));
    QWidget *all = f.shell()->content();
    f.h.shell().selectItem(ShellSection::tasks, requireShellItem(u"tasks.team"));
    EXPECT_NE(f.shell()->content(), all) << "another id replaces the screen";
    EXPECT_EQ(f.screens.shown.last(), QStringLiteral("tasks Por equipo"));
}

// Mended: the card's cap is the body's height minus 32, so its last row can be scrolled to.
TEST(ShellFrameTest, ATallCardEndsAboveTheWindowsBottom)
{
    Frame f(ana(), true, QSize(1200, 360));
    f.h.shell().toggleOverview();
    drainEvents();
    auto *card = f.find<PanelCard>(QStringLiteral("panel-overview"));
    ASSERT_NE(card, nullptr);
    const QRect onScreen(card->mapTo(f.h.root.get(), card->cardRect().topLeft()), card->cardRect().size());
    const int bodyHeight = 360 - TitleBar::barHeight;
    EXPECT_EQ(card->cardRect().height(), bodyHeight - 32);
    EXPECT_LE(onScreen.bottom(), 360 - 1);
}

// Mended: the avatar's letter is the first whole character, none for an empty name; names are plain.
TEST(ShellFrameTest, ThePanelNamesTheAccountAsPlainTextWithItsFirstCharacter)
{
    const struct
    {
        const char *name;
        QString letter;
    } cases[] = {
        { "élodie", QString::fromUtf8("É") },
        { "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB Ana", QString::fromUtf8("\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB") },
        { "<b>Ana</b>", QStringLiteral("<") },
        { "", QString() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Account a = ana();
        a.displayName = QString::fromUtf8(c.name);
        Frame f(a);
        f.h.shell().toggleSection(ShellSection::tasks);
        drainEvents();
        auto *avatar = f.find(QStringLiteral("panel-avatar"));
        ASSERT_NE(avatar, nullptr);
        EXPECT_EQ(avatar->accessibleName(), c.letter);
        auto *name = f.find<PlainLabel>(QStringLiteral("panel-name"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->textFormat(), Qt::PlainText);
        EXPECT_EQ(name->lines(), PlainLabel::Lines::single);
    }
}

// A repainted patch (the mascot's frame over the shell) shows the background the whole frame shows
// there, at every corner of the window and in a patch of one pixel.
TEST(ShellFrameTest, APatchOfTheBackgroundMatchesTheWholeFrame)
{
    Frame f(ana(), true);
    AppShell *shell = f.shell();
    const QSize size = shell->size();
    QImage whole(size, QImage::Format_RGB32);
    shell->render(&whole, QPoint(), QRegion(shell->rect()), QWidget::RenderFlags());
    const QRect patches[] = { QRect(0, 0, 190, 174), QRect(size.width() - 191, 37, 191, 175),
        QRect(413, size.height() - 97, 97, 97), QRect(777, 333, 1, 1), QRect(size.width() - 3, size.height() - 3, 3, 3) };
    for (const QRect &patch : patches) {
        SCOPED_TRACE(QStringLiteral("%1,%2 %3x%4").arg(patch.x()).arg(patch.y()).arg(patch.width()).arg(patch.height()).toStdString());
        QImage part(size, QImage::Format_RGB32);
        part.fill(Qt::black);
        shell->render(&part, patch.topLeft(), QRegion(patch), QWidget::RenderFlags());
        int worst = 0;
        for (int y = patch.top(); y <= patch.bottom(); ++y)
            for (int x = patch.left(); x <= patch.right(); ++x) {
                const QColor a = whole.pixelColor(x, y), b = part.pixelColor(x, y);
                worst = std::max({ worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                    std::abs(a.blue() - b.blue()) });
            }
        // A neighbouring source pixel of the quarter-size glow is at most a colour step away.
        EXPECT_LE(worst, 1);
    }
}

// The window-sized glow the entrance paints its patches from goes when the entrance ends, without
// waiting for another paint, and the freed memory is given back once; a patch painted afterwards
// still shows what the whole frame shows there.
TEST(ShellFrameTest, TheEntrancesStretchedGlowGoesWhenItEndsAndPatchesStillMatch)
{
    ShellHarness h(false);
    CountingScreens screens;
    h.server.setFallback([](const RecordedRequest &) { return FakeResponse::hanging(); });
    auto *home = h.show(new HomeScreen(*h.container, ana()));
    auto *shell = qobject_cast<AppShell *>(home->shell());
    ASSERT_NE(shell, nullptr);
    const QSize size = shell->size();
    // Right of the rail's way and below the title bar: only the background is painted there.
    const QRect patch(size.width() - 120, size.height() - 120, 97, 97);
    auto render = [&](const QRegion &region) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::black);
        shell->render(&image, region.boundingRect().topLeft(), region, QWidget::RenderFlags());
        return image.copy(patch);
    };
    h.advance(500ms);
    ASSERT_TRUE(shell->entrance()->isRunning());
    const QImage during = render(QRegion(patch));
    EXPECT_TRUE(shell->holdsStretchedBackground()) << "a patch during the entrance is a copy out of it";
    const int releases = freedMemoryReleases();
    h.advance(AppShell::entranceDuration);
    ASSERT_FALSE(shell->entrance()->isRunning());
    EXPECT_FALSE(shell->holdsStretchedBackground());
    EXPECT_EQ(freedMemoryReleases(), releases + 1);
    const QImage after = render(QRegion(patch));
    EXPECT_FALSE(shell->holdsStretchedBackground()) << "a patch past the entrance is not drawn from it";
    const QImage whole = render(QRegion(shell->rect()));
    int worst = 0;
    for (int y = 0; y < patch.height(); ++y)
        for (int x = 0; x < patch.width(); ++x) {
            const QColor a = whole.pixelColor(x, y), b = after.pixelColor(x, y), c = during.pixelColor(x, y);
            for (const QColor &d : { b, c })
                worst = std::max({ worst, std::abs(a.red() - d.red()), std::abs(a.green() - d.green()),
                    std::abs(a.blue() - d.blue()) });
        }
    // A neighbouring source pixel of the quarter-size glow is at most a colour step away.
    EXPECT_LE(worst, 1);
}

namespace {

// Counts the paints a widget gets.
struct PaintCount : QObject
{
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

} // namespace

// A rail part in place before the rail's slide is over keeps its effect, drawn as it is: the slide
// moves the rail by its geometry, repainting all of it, and such a part is blitted from its kept
// picture instead of painted anew for every step. The window shows what it shows with the part
// painted directly, and the effects go with the entrance.
TEST(ShellFrameTest, RailPartsInPlaceAreBlittedWhileTheRailSlidesAndLookAsPaintedDirectly)
{
    ShellHarness h(false);
    CountingScreens screens;
    h.server.setFallback([](const RecordedRequest &) { return FakeResponse::hanging(); });
    auto *home = h.show(new HomeScreen(*h.container, ana()));
    auto *shell = qobject_cast<AppShell *>(home->shell());
    ASSERT_NE(shell, nullptr);
    // Late in the rail's slide (34 % to 56 % of the entrance) most parts are in place.
    h.advance(std::chrono::milliseconds(int(0.5 * AppShell::entranceDuration.count())));
    ASSERT_TRUE(shell->entrance()->isRunning());
    QList<EntranceStage *> stages;
    for (EntranceStage *stage : shell->rail()->findChildren<EntranceStage *>())
        if (stage->opacityAt(shell->entrance()->value()) >= 1.0)
            stages << stage;
    ASSERT_GE(stages.size(), 6);
    std::vector<std::unique_ptr<PaintCount>> counts;
    for (EntranceStage *stage : stages) {
        EXPECT_NE(qobject_cast<MotionEffect *>(stage->child()->graphicsEffect()), nullptr);
        EXPECT_TRUE(MotionEffect::lookOf(stage->child()).isIdentity());
        counts.push_back(std::make_unique<PaintCount>());
        stage->child()->installEventFilter(counts.back().get());
    }
    h.advance(16ms); // the frame due at the moment asked for
    for (const auto &c : counts)
        c->paints = 0;
    const int x = shell->rail()->x();
    h.advance(64ms);
    ASSERT_LT(shell->rail()->x(), x) << "the rail moved on";
    for (const auto &c : counts)
        EXPECT_EQ(c->paints, 0);

    auto window = [&] {
        QImage image(shell->size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        shell->render(&image, QPoint(), QRegion(shell->rect()), QWidget::RenderFlags(QWidget::DrawChildren));
        return image;
    };
    (void)window(); // a part's first draw under an effect is never the one kept
    const QImage kept = window();
    for (EntranceStage *stage : stages)
        stage->child()->setGraphicsEffect(nullptr);
    const QImage direct = window();
    int worst = 0;
    for (int yy = 0; yy < kept.height(); ++yy)
        for (int xx = 0; xx < kept.width(); ++xx) {
            const QColor a = kept.pixelColor(xx, yy), b = direct.pixelColor(xx, yy);
            worst = std::max({ worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue()) });
        }
    EXPECT_EQ(worst, 0);

    h.advance(AppShell::entranceDuration);
    ASSERT_FALSE(shell->entrance()->isRunning());
    for (EntranceStage *stage : stages)
        EXPECT_EQ(stage->child()->graphicsEffect(), nullptr) << "no effect once the entrance is over";
}
