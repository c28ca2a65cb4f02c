/*
 * Checks how the desktop window is sized, placed, framed and shown for each layout, how the user
 * may resize it, when closing it ends the client, and how client and runner call each other. Most
 * tests apply a layout through DesktopWindowSizer to a fake window, then compare the fake's
 * recorded calls and state with worked-out bounds. The runner channel is static, so the fixture
 * installs a recording handler before each of its tests and clears both directions afterwards. The
 * grip tests need no window, as they only call functions on sizes, points and rectangles.
 */
#include "FakeNativeWindow.h"

#include "Await.h"
#include "core/platform/WindowGrip.h"
#include "core/window/FloatingWindow.h"
#include "core/window/QuitOnClose.h"
#include "core/window/RunnerChannel.h"
#include "core/window/WindowSizer.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

using test::FakeNativeWindow;

// Records what the client tells the runner, for the lifetime of the fixture.
class WindowLayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each message is kept as its method name plus its argument read as a bool, for example
        // "bare true".
        RunnerChannel::setRunnerHandler([this](const QString &method, const QVariant &arg) {
            runner << method + (arg.toBool() ? QStringLiteral(" true") : QStringLiteral(" false"));
        });
    }
    void TearDown() override
    {
        // The handler captures this fixture while the channel outlives it, so leaving it installed
        // would let a later call write into a destroyed object.
        RunnerChannel::setRunnerHandler(nullptr);
        RunnerChannel::stop();
    }
    QStringList runner;
};

TEST_F(WindowLayerTest, FramedLayoutsAreCappedAtNinetyFivePercentOfTheFirstDisplay)
{
    struct Case
    {
        QSize physical;
        qreal dpr;
        WindowLayout layout;
        QSize expected;
    };
    // The cap applies to each side by itself, in logical pixels. 1280x720 allows 1216x684, so the
    // 1200x800 workspace loses only height and becomes 1200x684. 1920x1080 at 1.5 is 1280x720
    // logical, which gives the same result, while at 1.0 both layouts fit whole.
    const std::vector<Case> cases {
        { { 1280, 720 }, 1.0, WindowLayout::workspace, { 1200, 684 } },
        { { 1280, 720 }, 1.0, WindowLayout::compact, { 460, 684 } },
        { { 1920, 1080 }, 1.0, WindowLayout::workspace, { 1200, 800 } },
        { { 1920, 1080 }, 1.0, WindowLayout::compact, { 460, 740 } },
        { { 1920, 1080 }, 1.5, WindowLayout::workspace, { 1200, 684 } },
        { { 1920, 1080 }, 1.5, WindowLayout::compact, { 460, 684 } },
    };
    for (const auto &c : cases) {
        auto fake = std::make_shared<FakeNativeWindow>();
        const QSize logical(qRound(c.physical.width() / c.dpr), qRound(c.physical.height() / c.dpr));
        fake->setDisplays({ DisplayInfo { c.physical, c.dpr, QRect(QPoint(0, 0), logical) } });
        DesktopWindowSizer sizer(fake);
        test::await(sizer.apply(c.layout));
        EXPECT_EQ(fake->rect.size(), c.expected) << layoutName(c.layout).toStdString() << " dpr " << c.dpr;
        // Centring uses the capped size: 1200x684 on 1280x720 lands at 40,18.
        EXPECT_EQ(fake->rect.topLeft(),
            QPoint((logical.width() - c.expected.width()) / 2, (logical.height() - c.expected.height()) / 2))
            << "centred";
    }
}

TEST_F(WindowLayerTest, WorkspaceIsFramelessCompactIsFramedBothShownWithoutFocus)
{
    auto fake = std::make_shared<FakeNativeWindow>();
    DesktopWindowSizer sizer(fake);
    test::await(sizer.apply(WindowLayout::workspace));
    // The full list is compared, so order counts too: the size comes before centring, which
    // depends on it, and the window is shown last, once it is in its final state. On a work area
    // of 1920x1040 the position is (1920 - 1200) / 2 = 360 and (1040 - 800) / 2 = 120.
    EXPECT_EQ(fake->calls,
        (QStringList { "setFrameless true", "setShadow true", "setAlwaysOnTop false",
            "setShownInTaskbar true", "setSize 1200x800", "center -> 360,120 1200x800", "show" }));
    // The workspace is frameless and still reports bare false; in these tests bare true goes with
    // the floating layouts.
    EXPECT_EQ(runner, QStringList { "bare false" });
    fake->calls.clear();
    test::await(sizer.apply(WindowLayout::compact));
    EXPECT_EQ(fake->calls,
        (QStringList { "setFrameless false", "setShadow true", "setAlwaysOnTop false",
            "setShownInTaskbar true", "setSize 460x740", "center -> 730,150 460x740", "show" }));
    EXPECT_FALSE(fake->focused);
}

TEST_F(WindowLayerTest, FloatingLayoutsDockAtTheBottomRightShownAndFocused)
{
    auto fake = std::make_shared<FakeNativeWindow>(QSize(1920, 1080), QRect(0, 0, 1920, 1040));
    DesktopWindowSizer sizer(fake);
    test::await(sizer.apply(WindowLayout::islandLogin));
    // Docking leaves 8 pixels to the right and bottom of the work area: 1920 - 480 - 8 = 1432 and
    // 1040 - 372 - 8 = 660. Size and position go out in one setBounds call, and unlike the framed
    // layouts this one also takes the focus.
    EXPECT_EQ(fake->calls,
        (QStringList { "setFrameless true", "setShadow false", "setAlwaysOnTop true",
            "setShownInTaskbar false", "setBackgroundColor #00000000", "setBounds 1432,660 480x372", "show",
            "focus" }));
    EXPECT_EQ(runner, QStringList { "bare true" });

    fake->calls.clear();
    test::await(sizer.apply(WindowLayout::islandForm));
    // By the same rule, 1920 - 560 - 8 = 1352 and 1040 - 700 - 8 = 332.
    EXPECT_EQ(fake->rect, QRect(1352, 332, 560, 700));
}

TEST_F(WindowLayerTest, FloatingLayoutsAreNeverCapped)
{
    auto fake = std::make_shared<FakeNativeWindow>(QSize(500, 400), QRect(0, 0, 500, 380));
    DesktopWindowSizer sizer(fake);
    test::await(sizer.apply(WindowLayout::islandForm));
    // The island keeps its full size on a display that is too small, so its top left corner falls
    // outside at -68,-328 while the bottom right corner stays docked.
    EXPECT_EQ(fake->rect, QRect(500 - 560 - 8, 380 - 700 - 8, 560, 700));
}

TEST_F(WindowLayerTest, DockingUsesThePrimaryWorkAreaWithItsOffsetAndTheCallersStacking)
{
    auto fake = std::make_shared<FakeNativeWindow>();
    // The work area starts at 100,40, not at the origin. Leaving out that offset would put the
    // window 100 too far left and 40 too high.
    fake->setDisplays({ DisplayInfo { QSize(2560, 1440), 1.0, QRect(100, 40, 2460, 1400) } });
    // The last argument decides whether the window stays on top; false must reach the window
    // unchanged.
    FloatingWindow::dockBottomRight(*fake, QSize(300, 200), false);
    EXPECT_EQ(fake->rect, QRect(100 + 2460 - 300 - 8, 40 + 1400 - 200 - 8, 300, 200));
    EXPECT_FALSE(fake->onTop);
    EXPECT_FALSE(fake->visible) << "docking neither shows nor focuses";
    EXPECT_FALSE(fake->focused);
}

TEST_F(WindowLayerTest, FromTheFormIslandToCompactTheFrameComesBack)
{
    auto fake = std::make_shared<FakeNativeWindow>();
    DesktopWindowSizer sizer(fake);
    test::await(sizer.apply(WindowLayout::islandForm));
    test::await(sizer.apply(WindowLayout::compact));
    // Everything the floating layout changed has to be set back explicitly, as the same native
    // window is reused and keeps its earlier state.
    EXPECT_FALSE(fake->frameless);
    EXPECT_TRUE(fake->shadow);
    EXPECT_TRUE(fake->inTaskbar);
    EXPECT_FALSE(fake->onTop);
    EXPECT_EQ(runner, (QStringList { "bare true", "bare false" }));
}

// Only the workspace window takes the grip, down to the phone shell's smallest form but never
// above the size its display allows; framed or floating, the other layouts keep their size.
TEST_F(WindowLayerTest, OnlyTheWorkspaceIsResizableByTheUser)
{
    struct Case
    {
        QSize display;
        WindowLayout layout;
        std::optional<QSize> minimum;
    };
    // The usual minimum is 360x560. A display of 800x500 allows only 95% of its height, 475, so
    // the minimum shrinks to 360x475; otherwise it would be larger than the window itself.
    const std::vector<Case> cases {
        { { 1920, 1080 }, WindowLayout::workspace, QSize(360, 560) },
        { { 1280, 720 }, WindowLayout::workspace, QSize(360, 560) },
        { { 800, 500 }, WindowLayout::workspace, QSize(360, 475) },
        { { 1920, 1080 }, WindowLayout::compact, std::nullopt },
        { { 1920, 1080 }, WindowLayout::islandLogin, std::nullopt },
        { { 1920, 1080 }, WindowLayout::islandForm, std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(layoutName(c.layout).toStdString());
        auto fake = std::make_shared<FakeNativeWindow>(c.display, QRect(QPoint(0, 0), c.display));
        DesktopWindowSizer sizer(fake);
        // Starting from the workspace gives each window a minimum first, so the other layouts pass
        // only if they clear it again.
        test::await(sizer.apply(WindowLayout::workspace));
        test::await(sizer.apply(c.layout));
        EXPECT_EQ(fake->resizableMinimum, c.minimum);
    }
    auto fake = std::make_shared<FakeNativeWindow>();
    DesktopWindowSizer sizer(fake);
    test::await(sizer.apply(WindowLayout::workspace));
    // Docking directly, without the sizer, must clear the workspace's minimum as well.
    FloatingWindow::dockBottomRight(*fake, QSize(430, 620));
    EXPECT_EQ(fake->resizableMinimum, std::nullopt) << "the assistant's own floating sizes keep theirs";
}

// A window the user maximised gets its layout's size at the next session change.
TEST_F(WindowLayerTest, AMaximisedWorkspaceGetsItsLayoutsSizeAgain)
{
    auto fake = std::make_shared<FakeNativeWindow>();
    DesktopWindowSizer sizer(fake);
    test::await(sizer.apply(WindowLayout::workspace));
    fake->toggleMaximized();
    // The maximised bounds are written by hand, so the check below shows that the sizer really
    // moved the window back.
    fake->rect = QRect(0, 0, 1920, 1040);
    // The layout is the same as the one already applied, and it must still be carried out in full,
    // leaving the maximised state first.
    test::await(sizer.apply(WindowLayout::workspace));
    EXPECT_FALSE(fake->maximized);
    EXPECT_EQ(fake->rect, QRect(360, 120, 1200, 800));
}

TEST(WindowGripTest, TheBandMapsToTheEdgesAndTheirCursors)
{
    const QSize window(1200, 800);
    struct Case
    {
        QPointF at;
        Qt::Edges edges;
        Qt::CursorShape cursor;
    };
    // The band is 6 wide. On a width of 1200 the left edge takes x from 0 up to but not including
    // 6, and the right edge takes 1194 up to but not including 1200, fractions included. Points
    // outside the window give no edge.
    const std::vector<Case> cases {
        { { 600, 400 }, {}, Qt::ArrowCursor },
        { { 6, 400 }, {}, Qt::ArrowCursor },
        { { 5, 400 }, Qt::LeftEdge, Qt::SizeHorCursor },
        { { 0, 400 }, Qt::LeftEdge, Qt::SizeHorCursor },
        { { 1194, 400 }, Qt::RightEdge, Qt::SizeHorCursor },
        { { 1199.5, 400 }, Qt::RightEdge, Qt::SizeHorCursor },
        { { 1193, 400 }, {}, Qt::ArrowCursor },
        { { 600, 0 }, Qt::TopEdge, Qt::SizeVerCursor },
        { { 600, 794 }, Qt::BottomEdge, Qt::SizeVerCursor },
        { { 600, 793 }, {}, Qt::ArrowCursor },
        { { 2, 2 }, Qt::LeftEdge | Qt::TopEdge, Qt::SizeFDiagCursor },
        { { 1198, 798 }, Qt::RightEdge | Qt::BottomEdge, Qt::SizeFDiagCursor },
        { { 1198, 1 }, Qt::RightEdge | Qt::TopEdge, Qt::SizeBDiagCursor },
        { { 1, 798 }, Qt::LeftEdge | Qt::BottomEdge, Qt::SizeBDiagCursor },
        // The corner reaches 12 along each edge.
        { { 1198, 11 }, Qt::RightEdge | Qt::TopEdge, Qt::SizeBDiagCursor },
        { { 1198, 12 }, Qt::RightEdge, Qt::SizeHorCursor },
        { { 11, 797 }, Qt::LeftEdge | Qt::BottomEdge, Qt::SizeBDiagCursor },
        { { 12, 797 }, Qt::BottomEdge, Qt::SizeVerCursor },
        { { -1, 400 }, {}, Qt::ArrowCursor },
        { { 1200, 400 }, {}, Qt::ArrowCursor },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        // A corner needs the point inside one edge's band and less than 12 from the other edge. At
        // 1198,11 the point is in the right band and 11 from the top, so both edges count although
        // the top band alone ends at 6.
        EXPECT_EQ(windowGrip::edgesAt(window, c.at), c.edges);
        // Takes the expected edges, not the ones just computed, so a wrong edge does not also fail
        // the cursor check.
        EXPECT_EQ(windowGrip::cursorFor(c.edges), c.cursor);
    }
}

TEST(WindowGripTest, ADragMovesOnlyItsEdgesAndStopsAtTheMinimum)
{
    const QRect start(360, 140, 1200, 800);
    const QSize minimum(360, 560);
    struct Case
    {
        Qt::Edges edges;
        QPoint delta;
        QRect expected;
    };
    // The side opposite the dragged edge stays put, even at the minimum. Dragging the left edge by
    // 1000 would leave a width of 200, so it stops at 360; the right side stays at 360 + 1200 =
    // 1560, which puts x at 1200. Likewise the top edge stops at y 380, with the bottom at 940.
    // Movement across an edge's direction is ignored, as with the 30 in the first case.
    const std::vector<Case> cases {
        { Qt::RightEdge, { -600, 30 }, QRect(360, 140, 600, 800) },
        { Qt::RightEdge, { -1000, 0 }, QRect(360, 140, 360, 800) },
        { Qt::RightEdge, { 100, 0 }, QRect(360, 140, 1300, 800) },
        { Qt::LeftEdge, { 200, 0 }, QRect(560, 140, 1000, 800) },
        { Qt::LeftEdge, { 1000, 0 }, QRect(1200, 140, 360, 800) },
        { Qt::TopEdge, { 0, 500 }, QRect(360, 380, 1200, 560) },
        { Qt::BottomEdge, { 0, -100 }, QRect(360, 140, 1200, 700) },
        { Qt::LeftEdge | Qt::TopEdge, { -60, -40 }, QRect(300, 100, 1260, 840) },
        { Qt::RightEdge | Qt::BottomEdge, { -2000, -2000 }, QRect(360, 140, 360, 560) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.edges) << " by " << c.delta.x() << "," << c.delta.y());
        EXPECT_EQ(windowGrip::resized(start, c.edges, c.delta, minimum), c.expected);
    }
}

TEST_F(WindowLayerTest, WithoutWindowOrDisplayNothingHappens)
{
    auto fake = std::make_shared<FakeNativeWindow>();
    fake->setHasWindow(false);
    DesktopWindowSizer sizer(fake);
    for (auto layout : { WindowLayout::compact, WindowLayout::workspace, WindowLayout::islandLogin })
        test::await(sizer.apply(layout));
    FloatingWindow::dockBottomRight(*fake, QSize(10, 10));
    // The fake records the calls made to it, so an empty list means that neither the sizer nor
    // docking touched the missing window.
    EXPECT_TRUE(fake->calls.isEmpty());

    fake->setHasWindow(true);
    // Now there is a window but no display, so docking has no work area to compute a position from
    // and must leave the window alone.
    fake->setDisplays({});
    FloatingWindow::dockBottomRight(*fake, QSize(10, 10));
    EXPECT_TRUE(fake->calls.isEmpty());
    // The runner is not told about a layout that could not be applied.
    EXPECT_TRUE(runner.isEmpty());
}

// One rule ends the client, whichever view closes the window: a close for good ends it with 0, a
// user's close while closing is prevented (the assistant) and a hide do not.
TEST_F(WindowLayerTest, TheClientEndsWhenItsWindowClosesUnlessClosingIsPrevented)
{
    struct Case
    {
        const char *name;
        bool prevent;
        std::function<void(FakeNativeWindow &)> act;
        std::vector<int> exits;
    };
    // requestClose() stands for the user's close, which prevention can stop; close() goes through
    // regardless. An empty list means that the client keeps running.
    const Case cases[] = {
        { "the island's close", false, [](FakeNativeWindow &w) { w.close(); }, { 0 } },
        { "the frame's close", false, [](FakeNativeWindow &w) { w.requestClose(); }, { 0 } },
        { "a user's close while prevented", true, [](FakeNativeWindow &w) { w.requestClose(); }, {} },
        { "a close for good while prevented", true, [](FakeNativeWindow &w) { w.close(); }, { 0 } },
        { "a hide", false, [](FakeNativeWindow &w) { w.hide(); }, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto fake = std::make_shared<FakeNativeWindow>();
        std::vector<int> exits;
        QuitOnClose rule(fake, [&](int code) { exits.push_back(code); });
        rule.attach();
        // Attaching twice must not add a second listener, or one close would call the exit handler
        // twice.
        rule.attach();
        EXPECT_EQ(fake->listeners.size(), 1u) << "listens once";
        fake->setPreventClose(c.prevent);
        c.act(*fake);
        EXPECT_EQ(exits, c.exits);
    }

    // Without a window there is nothing to listen to; a rule that goes stops listening.
    auto fake = std::make_shared<FakeNativeWindow>();
    // An attach that finds no window must register nothing and still allow a later attach to work.
    fake->setHasWindow(false);
    std::vector<int> exits;
    {
        QuitOnClose rule(fake, [&](int code) { exits.push_back(code); });
        rule.attach();
        EXPECT_TRUE(fake->listeners.empty());
        fake->setHasWindow(true);
        rule.attach();
    }
    // The rule is gone while the window lives on. Its listener had to go with it, or the close
    // below would call into a destroyed object.
    EXPECT_TRUE(fake->listeners.empty());
    fake->close();
    EXPECT_TRUE(exits.empty());
}

// A second launch or "open" shows the window where its layout puts it: the last layout applied, or
// the compact one before any (a start at login whose service was unreachable).
TEST_F(WindowLayerTest, ShowingTheWindowPutsItAtItsLayoutsBounds)
{
    {
        auto fake = std::make_shared<FakeNativeWindow>(QSize(1920, 1080), QRect(0, 0, 1920, 1040));
        // Arbitrary bounds that match no layout, so the result shows whether show() placed the
        // window.
        fake->rect = QRect(0, 0, 200, 100);
        DesktopWindowSizer sizer(fake);
        EXPECT_EQ(sizer.appliedLayout(), std::nullopt);
        test::await(sizer.show());
        // Centred in the work area: (1920 - 460) / 2 = 730 and (1040 - 740) / 2 = 150.
        EXPECT_EQ(fake->rect, QRect(730, 150, 460, 740)) << "compact before any layout";
        EXPECT_FALSE(fake->frameless);
        EXPECT_TRUE(fake->inTaskbar);
        EXPECT_TRUE(fake->visible);
        EXPECT_TRUE(fake->focused) << "the user asked for it";
        // Only the end of the list is compared, since the calls that apply the compact layout come
        // before it.
        EXPECT_EQ(fake->calls.mid(fake->calls.size() - 2), (QStringList { "show", "focus" }));
    }
    for (const auto &[layout, bounds] : { std::pair { WindowLayout::islandLogin, QRect(1432, 660, 480, 372) },
             std::pair { WindowLayout::workspace, QRect(360, 120, 1200, 800) } }) {
        SCOPED_TRACE(layoutName(layout).toStdString());
        auto fake = std::make_shared<FakeNativeWindow>(QSize(1920, 1080), QRect(0, 0, 1920, 1040));
        DesktopWindowSizer sizer(fake);
        test::await(sizer.apply(layout));
        fake->hide();
        // Moved away while hidden, so that simply showing the window again would leave it at the
        // wrong bounds.
        fake->rect = QRect(0, 0, 200, 100);
        test::await(sizer.show());
        EXPECT_EQ(fake->rect, bounds) << "a hidden window comes back at its layout's bounds";
        EXPECT_TRUE(fake->visible);
        EXPECT_TRUE(fake->focused);
        // Already shown, it is only raised and focused, where the user may have moved it.
        fake->rect.moveTo(10, 10);
        fake->calls.clear();
        test::await(sizer.show());
        // No size or position call may appear here, as it would pull a visible window back from
        // where the user put it.
        EXPECT_EQ(fake->calls, (QStringList { "show", "focus" }));
    }
    auto none = std::make_shared<FakeNativeWindow>();
    none->setHasWindow(false);
    DesktopWindowSizer sizer(none);
    test::await(sizer.show());
    EXPECT_TRUE(none->calls.isEmpty());
}

TEST_F(WindowLayerTest, RunnerChannelAnswersOnlyWhileListening)
{
    int opened = 0;
    // With no listener the call reports false, which tells the caller that nobody took it.
    EXPECT_FALSE(RunnerChannel::callFromRunner("open"));
    RunnerChannel::listen([&] { ++opened; });
    EXPECT_TRUE(RunnerChannel::callFromRunner("open"));
    // The return value says only that someone listens. An unknown method is answered too, but
    // opened stays at 1.
    EXPECT_TRUE(RunnerChannel::callFromRunner("other")) << "every call is answered";
    EXPECT_EQ(opened, 1);
    // Adding 10 instead of 1 shows which handler ran: 1 + 10 = 11, while running both would give
    // 12.
    RunnerChannel::listen([&] { opened += 10; });
    EXPECT_TRUE(RunnerChannel::callFromRunner("open"));
    EXPECT_EQ(opened, 11) << "a later listen replaces the handler";
    RunnerChannel::stop();
    EXPECT_FALSE(RunnerChannel::callFromRunner("open"));
    EXPECT_EQ(opened, 11);

    // A view that goes away after its successor started listening leaves the successor alone.
    const quint64 old = RunnerChannel::listen([&] { opened = -1; });
    const quint64 successor = RunnerChannel::listen([&] { opened = 100; });
    RunnerChannel::stop(old);
    EXPECT_TRUE(RunnerChannel::callFromRunner("open"));
    EXPECT_EQ(opened, 100);
    RunnerChannel::stop(successor);
    EXPECT_FALSE(RunnerChannel::isListening());

    // A runner that fails must not bring down the client, so setBare() has to keep the handler's
    // exception from reaching its caller.
    RunnerChannel::setRunnerHandler(
        [](const QString &, const QVariant &) { throw std::runtime_error("no"); });
    EXPECT_NO_THROW(RunnerChannel::setBare(true));
}

} // namespace
} // namespace kivo
