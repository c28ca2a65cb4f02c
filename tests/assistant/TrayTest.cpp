// The tray icon's menu, its own mute tick and its look-out for a tray.
#include "core/async/ManualScheduler.h"
#include "core/platform/AssetPaths.h"
#include "core/platform/DesktopTrayService.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QSystemTrayIcon>

using namespace kivo;
using namespace std::chrono_literals;

namespace {

QStringList entries(const QMenu *menu)
{
    QStringList out;
    for (const QAction *a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("---") : a->text() + (a->isCheckable() ? (a->isChecked() ? " [x]" : " [ ]") : ""));
    return out;
}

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
    ManualScheduler scheduler;
    ScopedScheduler scoped;
    QStringList log;
    bool available = true;
    DesktopTrayService tray { [this] { return available; } };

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
    emit tray.icon()->activated(QSystemTrayIcon::Trigger);
    emit tray.icon()->activated(QSystemTrayIcon::Context);
    EXPECT_EQ(log, QStringList { "open" });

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
    mute->trigger();
    EXPECT_FALSE(mute->isChecked());
    mute->trigger();
    EXPECT_TRUE(mute->isChecked());
    EXPECT_EQ(log, QStringList({ "setMuted false", "setMuted true" }));
    // Muted switched on elsewhere while the box shows unticked: the next click mutes again.
    mute->trigger();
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
    a.muted = true;
    tray.start(a);
    EXPECT_EQ(tray.menu(), first);
    EXPECT_EQ(tray.icon(), icon);
    EXPECT_FALSE(entry(tray.menu(), QStringLiteral("Silenciar notificaciones"))->isChecked());
}

TEST_F(Tray, WithoutATrayItLooksEveryTenSecondsForTwoMinutes)
{
    available = false;
    tray.start(full());
    ASSERT_NE(tray.icon(), nullptr); // shown anyway: it docks once a tray appears
    EXPECT_EQ(tray.checksLeft(), 12);
    scheduler.advance(60s);
    EXPECT_EQ(tray.checksLeft(), 6);
    scheduler.advance(60s);
    EXPECT_EQ(tray.checksLeft(), 0);
    EXPECT_EQ(scheduler.pendingCount(), 0);
    tray.stop();

    tray.start(full());
    scheduler.advance(20s);
    available = true;
    scheduler.advance(10s);
    EXPECT_EQ(tray.checksLeft(), 0);
    EXPECT_EQ(scheduler.pendingCount(), 0);
    EXPECT_NE(tray.icon(), nullptr);
}

} // namespace
