// The real tray icon on a real X server (Xvfb): with no tray at start the fallback looks out for
// one; once trayer runs, the icon docks and a left click on it opens the assistant.
#include "Await.h"

#include "core/async/ManualScheduler.h"
#include "core/platform/DesktopTrayService.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <QtTest/QTest>
#include <QProcess>
#include <QSystemTrayIcon>

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

namespace {

// Set by main() before the tests run, for example ":99"; empty means there is no X server, and
// each test is then skipped.
QByteArray display;

class TrayX11 : public ::testing::Test
{
protected:
    TrayX11() : scoped(scheduler) { }
    void SetUp() override
    {
        if (display.isEmpty())
            GTEST_SKIP() << "Xvfb could not start";
    }
    void TearDown() override
    {
        // Runs after a skipped test as well, when trayer may never have started, hence the state
        // check. Killing trayer and waiting for its end keeps its tray from showing up in the next
        // test, which may need a display without one.
        tray.stop();
        if (trayer.state() != QProcess::NotRunning) {
            trayer.kill();
            trayer.waitForFinished(5000);
        }
    }
    // False when the program hasn't started within 5 seconds; the tests take that as not installed
    // and skip.
    bool startTrayer()
    {
        trayer.setProgram(QStringLiteral("trayer"));
        trayer.setArguments({ QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
            QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"), QStringLiteral("--width"),
            QStringLiteral("120"), QStringLiteral("--height"), QStringLiteral("32") });
        trayer.start();
        return trayer.waitForStarted(5000);
    }

    ManualScheduler scheduler;
    ScopedScheduler scoped;
    QProcess trayer;
    DesktopTrayService tray;
    int opened = 0;

    TrayActions actions()
    {
        TrayActions a;
        a.open = [this] { ++opened; };
        a.setMuted = [](bool) { };
        a.quit = [] { };
        return a;
    }
};

TEST_F(TrayX11, WithoutATrayTheIconWaitsAndDocksWhenOneAppears)
{
    // The whole test rests on this: with a tray already present there would be no look-out to
    // count.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    tray.start(actions());
    ASSERT_NE(tray.icon(), nullptr);
    EXPECT_EQ(tray.checksLeft(), 12);
    scheduler.advance(10s);
    EXPECT_EQ(tray.checksLeft(), 11);
    if (!startTrayer())
        GTEST_SKIP() << "trayer is not installed (scripts/setup installs it)";
    // Trayer is a real process, so its start is awaited in real time while the manual clock stands
    // still; the look-out can't run a check in between.
    ASSERT_TRUE(spinUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }));
    // The next check finds the tray and ends the look-out: 11 goes to 0, not to 10.
    scheduler.advance(10s);
    EXPECT_EQ(tray.checksLeft(), 0);
    // Docking is a real exchange with the X server, so the icon has a size only after some turns
    // of the event loop.
    ASSERT_TRUE(spinUntil([&] { return tray.icon()->geometry().isValid() && tray.icon()->geometry().width() > 0; }));
}

TEST_F(TrayX11, ALeftClickOnTheDockedIconOpens)
{
    if (!startTrayer())
        GTEST_SKIP() << "trayer is not installed (scripts/setup installs it)";
    ASSERT_TRUE(spinUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }));
    tray.start(actions());
    // With a tray there from the start no checks are planned.
    EXPECT_EQ(tray.checksLeft(), 0);
    ASSERT_TRUE(spinUntil([&] { return tray.icon()->geometry().width() > 0; }));
    // The docked icon is the toolkit's own small window inside the tray; a left press on it.
    QWidget *iconWidget = nullptr;
    // The icon's window class is private to Qt, so it can be found only by its class name among
    // the visible top-level widgets.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (QByteArray(w->metaObject()->className()) == "QSystemTrayIconSys" && w->isVisible())
            iconWidget = w;
    ASSERT_NE(iconWidget, nullptr);
    QTest::mouseClick(iconWidget, Qt::LeftButton, {}, iconWidget->rect().center());
    ASSERT_TRUE(spinUntil([&] { return opened > 0; }));
    // The wait ends at the first opening; this makes sure that one click didn't open twice.
    EXPECT_EQ(opened, 1);
}

} // namespace

// Starts an X server of its own and runs the application on it through xcb.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QProcess xvfb;
    xvfb.setProgram(QStringLiteral("Xvfb"));
    // With -displayfd 1 the server picks a free display itself and writes its number to standard
    // output, so runs side by side don't collide.
    xvfb.setArguments({ QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
        QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1024x768x24") });
    xvfb.start();
    if (xvfb.waitForStarted(5000)) {
        QByteArray out;
        // The number may come in pieces, so reading goes on to the newline: "99\n" becomes ":99".
        // Five seconds without output end the loop and leave the display empty.
        while (!out.contains('\n') && xvfb.waitForReadyRead(5000))
            out += xvfb.readAllStandardOutput();
        if (out.contains('\n'))
            display = ":" + out.trimmed();
    }
    if (!display.isEmpty()) {
        // Both variables must be set before QApplication is constructed, since it chooses its
        // platform plugin and connects to the display then.
        qputenv("DISPLAY", display);
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    int result = 0;
    {
        // The inner scope destroys the application, and with it the connection to the display,
        // before the X server is killed.
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    xvfb.kill();
    xvfb.waitForFinished(5000);
    return result;
}
