// The floating window's operations on the fake native window (work area 1920 × 1080).
#include "FakeNativeWindow.h"

#include "features/assistant/application/AssistantWindow.h"

#include <gtest/gtest.h>

using namespace kivo;
using namespace kivo::test;

namespace {

// Checks the floating window's placement, focus, close and quit rules against a fake native window
// that records what it is told. Results are read from the fake: its rect, its flags and its list
// of calls. It stays the same object for a whole test, so a loop has to reset what it compares.
// The two callbacks write to order and exitCode, where -1 means that exit was not called. The
// Wayland test uses no window, just the process environment.
class Window : public ::testing::Test
{
protected:
    std::shared_ptr<FakeNativeWindow> native
        = std::make_shared<FakeNativeWindow>(QSize(1920, 1080), QRect(0, 0, 1920, 1080));
    QStringList order;
    int exitCode = -1;
    DesktopAssistantWindow window { native, [this] { order << QStringLiteral("tray stopped"); },
        [this](int code) {
            order << QStringLiteral("exit");
            exitCode = code;
        } };
};

TEST_F(Window, DocksInTheBottomRightCorner)
{
    struct Row
    {
        const char *operation;
        QSize size;
        QRect bounds;
        bool onTop;
        const char *shown;
    };
    // The bounds keep 8 px to the right and bottom edges: for 440 × 132, x = 1920 - 440 - 8 = 1472
    // and y = 1080 - 132 - 8 = 940. compact takes no size and comes out at 430 × 620.
    const Row rows[] = {
        { "floating", { 440, 132 }, { 1472, 940, 440, 132 }, true, "showInactive" },
        { "floating", { 380, 150 }, { 1532, 922, 380, 150 }, true, "showInactive" },
        { "floating", { 428, 216 }, { 1484, 856, 428, 216 }, true, "showInactive" },
        { "panel", { 560, 640 }, { 1352, 432, 560, 640 }, true, "show" },
        { "compact", {}, { 1482, 452, 430, 620 }, false, "show" },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.operation);
        native->calls.clear();
        native->focused = false;
        const std::string op = row.operation;
        if (op == "floating")
            window.showFloating(row.size);
        else if (op == "panel")
            window.showPanel(row.size);
        else
            window.showCompact();
        EXPECT_EQ(native->rect, row.bounds);
        EXPECT_EQ(native->onTop, row.onTop);
        EXPECT_TRUE(native->frameless);
        EXPECT_FALSE(native->inTaskbar);
        EXPECT_TRUE(native->visible);
        EXPECT_TRUE(native->calls.contains(QString::fromLatin1(row.shown)));
        // Floating keeps the focus where it was; the panels take it.
        EXPECT_EQ(native->focused, op != "floating");
        EXPECT_EQ(native->calls.contains(QStringLiteral("focus")), op != "floating");
    }
    window.hide();
    EXPECT_FALSE(native->visible);
}

TEST_F(Window, ACloseIsCancelledAndReported)
{
    int closes = 0, blurs = 0;
    window.start([&] { ++blurs; }, [&] { ++closes; });
    EXPECT_TRUE(native->preventClose);
    ASSERT_EQ(native->listeners.size(), 1u);
    EXPECT_FALSE(native->closeByUser());
    // The close runs before the count is read, since && goes left to right: it is the second one,
    // refused and reported like the first.
    EXPECT_TRUE(native->closeByUser() == false && closes == 2);
    native->loseFocus();
    EXPECT_EQ(blurs, 1);
    // A second start keeps one listener.
    window.start([&] { ++blurs; }, [&] { ++closes; });
    EXPECT_EQ(native->listeners.size(), 1u);
    window.stop();
    EXPECT_TRUE(native->listeners.empty());
    // After stop the window closes again (the sign-in window that follows must close).
    EXPECT_FALSE(native->preventClose);
    EXPECT_TRUE(native->closeByUser());
    EXPECT_EQ(closes, 2);
}

TEST_F(Window, QuitStopsTheTrayFirstThenEndsWithZero)
{
    window.quit();
    EXPECT_EQ(order, QStringList({ "tray stopped", "exit" }));
    EXPECT_EQ(exitCode, 0);
}

// Every operation, stop included, must do nothing when there is no native window; start does not
// even leave the window listening.
TEST_F(Window, WithoutAWindowNothingHappens)
{
    native->setHasWindow(false);
    window.start([] { }, [] { });
    window.showFloating({ 440, 132 });
    window.showPanel({ 560, 640 });
    window.showCompact();
    window.hide();
    window.stop();
    EXPECT_TRUE(native->calls.isEmpty());
    EXPECT_FALSE(window.listening());
}

// The environment belongs to the whole process, so both values are put back at the end; a null
// array means the variable was unset, which is not the same as empty. QT_QPA_PLATFORM is cleared
// first because a value from the test run would count as a choice.
TEST(Platform, WaylandRunsThroughX11UnlessChosen)
{
    const QByteArray saved = qgetenv("QT_QPA_PLATFORM"), wayland = qgetenv("WAYLAND_DISPLAY");
    qunsetenv("QT_QPA_PLATFORM");
    qputenv("WAYLAND_DISPLAY", "wayland-0");
    preferX11OnWayland();
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray("xcb"));
    qputenv("QT_QPA_PLATFORM", "wayland");
    preferX11OnWayland();
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray("wayland"));
    saved.isNull() ? qunsetenv("QT_QPA_PLATFORM") : qputenv("QT_QPA_PLATFORM", saved);
    wayland.isNull() ? qunsetenv("WAYLAND_DISPLAY") : qputenv("WAYLAND_DISPLAY", wayland);
}

} // namespace
