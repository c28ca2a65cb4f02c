// The tray icon's menu, its own mute tick and its look-out for a tray.
#include "FakeNativeWindow.h"

#include "core/async/ManualScheduler.h"
#include "core/platform/AssetPaths.h"
#include "core/platform/DesktopTrayService.h"
#include "features/assistant/application/AssistantWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTest>

using namespace kivo;
using namespace std::chrono_literals;

namespace {

// Flattens a menu to text so that one comparison checks order, separators and ticks: a separator
// becomes "---" and a checkable entry ends in " [x]" or " [ ]".
QStringList entries(const QMenu *menu)
{
    QStringList out;
    for (const QAction *a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("---") : a->text() + (a->isCheckable() ? (a->isChecked() ? " [x]" : " [ ]") : ""));
    return out;
}

// The first entry with exactly this text, or null when there is none; the callers use the result
// unchecked, so a renamed entry has to be renamed in the tests too.
QAction *entry(const QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

class Tray : public ::testing::Test
{
protected:
    Tray() : scoped(scheduler) { }
    // Declared before scoped and tray, so it is built before both and destroyed after them.
    ManualScheduler scheduler;
    ScopedScheduler scoped;
    QStringList log;
    bool available = true;
    // The probe reads the flag at each call, so a test can make a tray appear between two checks.
    DesktopTrayService tray { [this] { return available; } };

    // Every action set, each one logging its name; muted is left at its default, and a test that
    // needs the box ticked at start sets it.
    TrayActions full()
    {
        TrayActions a;
        a.open = [this] { log << QStringLiteral("open"); };
        a.openFull = [this] { log << QStringLiteral("openFull"); };
        a.myTasks = [this] { log << QStringLiteral("myTasks"); };
        a.myMeetings = [this] { log << QStringLiteral("myMeetings"); };
        a.setMuted = [this](bool m) { log << QStringLiteral("setMuted %1").arg(m ? "true" : "false"); };
        a.settings = [this] { log << QStringLiteral("settings"); };
        a.quit = [this] { log << QStringLiteral("quit"); };
        return a;
    }
};

TEST_F(Tray, BothMenus)
{
    tray.start(full());
    ASSERT_NE(tray.menu(), nullptr);
    EXPECT_EQ(entries(tray.menu()),
        QStringList({ "Abrir KIVO", "Abrir KIVO completo", "Mis tareas", "Mis reuniones", "---",
            "Silenciar notificaciones [ ]", "Configuración", "---", "Cerrar KIVO" }));
    // Triggering an action runs it without the menu being shown. The mute entry is left out here,
    // so the log holds just the six plain entries in menu order.
    for (const char *text : { "Abrir KIVO", "Abrir KIVO completo", "Mis tareas", "Mis reuniones", "Configuración",
             "Cerrar KIVO" })
        entry(tray.menu(), QString::fromUtf8(text))->trigger();
    EXPECT_EQ(log, QStringList({ "open", "openFull", "myTasks", "myMeetings", "settings", "quit" }));
    EXPECT_EQ(tray.icon()->toolTip(), QStringLiteral("KIVO BOT"));
    EXPECT_EQ(tray.icon()->contextMenu(), tray.menu());
    EXPECT_FALSE(tray.icon()->icon().isNull());
    EXPECT_TRUE(QFile::exists(AssetPaths::resolve(QStringLiteral("assets/tray/tray.png"))));
    // A left click on the icon opens the assistant.
    log.clear();
    // Both activations are sent but one "open" is logged: Context, the request for the menu, must
    // not open the assistant.
    emit tray.icon()->activated(QSystemTrayIcon::Trigger);
    emit tray.icon()->activated(QSystemTrayIcon::Context);
    EXPECT_EQ(log, QStringList { "open" });

    // Stopping drops the icon, so the next start builds a new menu from the new actions. Those
    // left unset (openFull, myTasks, myMeetings, settings) get no entry, while the separators
    // around the mute box stay.
    tray.stop();
    EXPECT_EQ(tray.icon(), nullptr);
    TrayActions bare;
    bare.open = [] { };
    bare.setMuted = [](bool) { };
    bare.quit = [] { };
    tray.start(bare);
    EXPECT_EQ(entries(tray.menu()),
        QStringList({ "Abrir KIVO", "---", "Silenciar notificaciones [ ]", "---", "Cerrar KIVO" }));
}

// The menu is made once at start: its box turns with its own clicks and reports them, and does not
// follow a mute changed elsewhere.
TEST_F(Tray, TheMuteBoxFollowsItsOwnClicks)
{
    TrayActions a = full();
    a.muted = true;
    tray.start(a);
    QAction *mute = entry(tray.menu(), QStringLiteral("Silenciar notificaciones"));
    EXPECT_TRUE(mute->isChecked());
    // Triggering a checkable action flips its tick first, and the new state is what gets reported:
    // ticked to unticked gives false, and back gives true.
    mute->trigger();
    EXPECT_FALSE(mute->isChecked());
    mute->trigger();
    EXPECT_TRUE(mute->isChecked());
    EXPECT_EQ(log, QStringList({ "setMuted false", "setMuted true" }));
    // Muted switched on elsewhere while the box shows unticked: the next click mutes again.
    mute->trigger();
    // The third click has left the box unticked. Clearing the log isolates the fourth, which ticks
    // it and so reports true, whatever the mute is elsewhere.
    log.clear();
    mute->trigger();
    EXPECT_EQ(log, QStringList { "setMuted true" });
}

TEST_F(Tray, ASecondStartKeepsOneMenu)
{
    TrayActions a = full();
    tray.start(a);
    QMenu *first = tray.menu();
    QSystemTrayIcon *icon = tray.icon();
    // The second start passes muted = true, yet the box stays unticked below: a start while
    // running leaves the existing menu as it is.
    a.muted = true;
    tray.start(a);
    EXPECT_EQ(tray.menu(), first);
    EXPECT_EQ(tray.icon(), icon);
    EXPECT_FALSE(entry(tray.menu(), QStringLiteral("Silenciar notificaciones"))->isChecked());
}

// "Cerrar KIVO" clicked in the open menu: quitting takes the icon and its menu away first, from
// inside that menu's own click; they go once the click is over, and the end is asked with 0.
TEST_F(Tray, CerrarKivoClickedInTheOpenMenuEndsWithZero)
{
    // Starts at -1 so that an end that was never asked for can't pass for an exit with 0.
    int exitCode = -1;
    DesktopAssistantWindow window(
        std::make_shared<kivo::test::FakeNativeWindow>(QSize(1920, 1080), QRect(0, 0, 1920, 1080)),
        [this] { tray.stop(); }, [&exitCode](int code) { exitCode = code; });
    TrayActions a = full();
    a.quit = [&window] { window.quit(); };
    tray.start(a);
    // A QPointer turns null when its object is destroyed, which tells a deleted menu from one the
    // tray has merely let go of.
    QPointer<QMenu> menu = tray.menu();
    QPointer<QSystemTrayIcon> icon = tray.icon();
    menu->popup(QPoint(1700, 40));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.data()));
    QAction *quit = entry(menu, QStringLiteral("Cerrar KIVO"));
    // A real click at the entry's centre runs the quit action from inside the menu's own mouse
    // handling; trigger() would skip that path.
    QTest::mouseClick(menu.data(), Qt::LeftButton, {}, menu->actionGeometry(quit).center());
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(tray.icon(), nullptr);
    EXPECT_EQ(tray.menu(), nullptr);
    // deleteLater() only posts an event, so the objects outlive the click. Delivering the deferred
    // deletes by hand makes both pointers null without returning to the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu.isNull());
    EXPECT_TRUE(icon.isNull());
}

TEST_F(Tray, WithoutATrayItLooksEveryTenSecondsForTwoMinutes)
{
    available = false;
    tray.start(full());
    ASSERT_NE(tray.icon(), nullptr); // shown anyway: it docks once a tray appears
    // 12 checks, one every 10 seconds, make the two minutes; 60 seconds use up 6 and leave 6.
    EXPECT_EQ(tray.checksLeft(), 12);
    scheduler.advance(60s);
    EXPECT_EQ(tray.checksLeft(), 6);
    scheduler.advance(60s);
    EXPECT_EQ(tray.checksLeft(), 0);
    // Once the checks have run out no timer may stay behind.
    EXPECT_EQ(scheduler.pendingCount(), 0);
    tray.stop();

    tray.start(full());
    // The new start counts from 12 again. Two checks find nothing; the third, at 30 seconds, finds
    // the tray and drops the count straight to 0 instead of 9.
    scheduler.advance(20s);
    available = true;
    scheduler.advance(10s);
    EXPECT_EQ(tray.checksLeft(), 0);
    EXPECT_EQ(scheduler.pendingCount(), 0);
    EXPECT_NE(tray.icon(), nullptr);
}

} // namespace
