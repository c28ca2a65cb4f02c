// The notice and sound pages over the real assistant controller with its preferences file in a
// temporary folder: what each switch writes, the master switch, "Escuchar", and the run's notices.
#include "SettingsHarness.h"
#include "TextLines.h"

#include "core/widgets/IconButton.h"
#include "features/assistant/application/AssistantController.h"
#include "features/assistant/presentation/AssistantActionsScreen.h"
#include "features/assistant/presentation/MyPlanScreen.h"
#include "features/assistant/presentation/NoticeSettingsScreen.h"
#include "features/assistant/presentation/SettingsParts.h"

#include <QFile>

using namespace kivo;
using namespace kivo::test;

namespace {

// The page and the controller come from the same container, so a change made through either is
// seen by the other. The tests compare three places: the switches on the page, the controller's
// state and the bytes of the preferences file.
class NoticePagesTest : public SettingsTest
{
protected:
    // One screen class serves both pages: true opens the sounds, false the notifications.
    NoticeSettingsScreen *open(bool sounds)
    {
        auto *screen = show(new NoticeSettingsScreen(*container, sounds));
        drainEvents();
        return screen;
    }
    std::shared_ptr<AssistantController> controller() { return container->notifier(assistantControllerProvider); }
    // The file as it stands, or empty when it cannot be opened. The tests compare it byte for
    // byte, so the order of the keys and the lack of spaces are part of what they expect.
    QByteArray file() const
    {
        QFile f(preferencesPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // One value per sound in the order of allKivoSounds, so a place in the vector stands for a
    // sound: index 3 is the message.
    static std::vector<bool> shownOn(NoticeSettingsScreen *s)
    {
        std::vector<bool> out;
        for (KivoSound sound : allKivoSounds)
            out.push_back(s->soundSwitch(sound)->isOn());
        return out;
    }
};

TEST_F(NoticePagesTest, TheSoundsPageInItsOrder)
{
    auto *screen = open(true);
    QStringList labels;
    // The rows are compared in their order as children of the page, the master switch first and
    // the six sounds after it.
    for (SwitchRow *row : screen->findChildren<SwitchRow *>())
        labels << row->titleLabel()->text();
    EXPECT_EQ(labels, (QStringList { QStringLiteral("Sonidos de KIVO"), QStringLiteral("Saludo al abrir"),
                          QStringLiteral("Tareas nuevas"), QStringLiteral("Reuniones y recordatorios"),
                          QStringLiteral("Mensajes"), QStringLiteral("Tarea completada"),
                          QStringLiteral("Alertas importantes") }));
    EXPECT_EQ(screen->findChild<PlainLabel *>(QStringLiteral("pageTitle"))->text(), QStringLiteral("Sonidos"));
    EXPECT_TRUE(screen->masterSwitch()->isOn());
    // Six values, one for each sound; the master switch is not among them and is checked on its
    // own.
    EXPECT_EQ(shownOn(screen), std::vector<bool>(6, true));
    EXPECT_EQ(screen->playButton(KivoSound::urgent)->toolTip(), QStringLiteral("Escuchar"));
}

TEST_F(NoticePagesTest, ASoundSwitchWritesThePreferences)
{
    auto *screen = open(true);
    click(screen->soundSwitch(KivoSound::task));
    EXPECT_FALSE(screen->soundSwitch(KivoSound::task)->isOn());
    // Switching a sound off adds its name to "silenced" and leaves the other keys at their first
    // values. The second click takes the name out again, leaving an empty list and not a missing
    // key.
    EXPECT_EQ(file(), R"({"sounds_enabled":true,"muted":false,"silenced":["task"],"launch_offered":false})");
    click(screen->soundSwitch(KivoSound::task));
    EXPECT_EQ(file(), R"({"sounds_enabled":true,"muted":false,"silenced":[],"launch_offered":false})");
}

// With the master switch off the rows wait but keep what is silenced, and a silenced sound stays so
// across off and on again.
TEST_F(NoticePagesTest, TheMasterSwitchKeepsTheRows)
{
    auto *screen = open(true);
    // Silenced before the master goes off, so there is one row whose value differs from the others
    // and could be lost.
    click(screen->soundSwitch(KivoSound::message));
    click(screen->masterSwitch());
    EXPECT_FALSE(screen->masterSwitch()->isOn());
    std::vector<bool> expected(6, true);
    // Index 3 is the message, the sound just silenced. The same vector is used with the master off
    // and on again, since neither step may change it.
    expected[3] = false;
    EXPECT_EQ(shownOn(screen), expected);
    // isOn() and isEnabled() are apart: the rows keep their values while they cannot be used.
    for (KivoSound sound : allKivoSounds)
        EXPECT_FALSE(screen->soundSwitch(sound)->isEnabled());
    // A tap on a waiting row changes nothing.
    click(screen->soundSwitch(KivoSound::greeting));
    // Greeting was on before the tap and still is, so the disabled row did not take the click.
    EXPECT_TRUE(screen->soundSwitch(KivoSound::greeting)->isOn());
    click(screen->masterSwitch());
    EXPECT_EQ(shownOn(screen), expected);
    EXPECT_TRUE(controller()->state().silenced.contains(KivoSound::message));
    // Off and on again leaves sounds_enabled true, with the message still silenced in the file as
    // well as in the controller.
    EXPECT_EQ(file(), R"({"sounds_enabled":true,"muted":false,"silenced":["message"],"launch_offered":false})");
}

TEST_F(NoticePagesTest, ListenPlaysWhateverTheSwitchesSay)
{
    auto *screen = open(true);
    // Three ways of being silent are piled up: the sound's own switch, the mute and the master.
    // Urgent has all three against it; greeting has the last two.
    click(screen->soundSwitch(KivoSound::urgent));
    controller()->setMuted(true);
    click(screen->masterSwitch());
    click(screen->playButton(KivoSound::urgent));
    click(screen->playButton(KivoSound::greeting));
    // Both were played, once each and in the order of the clicks.
    EXPECT_EQ(player->played, (std::vector<KivoSound> { KivoSound::urgent, KivoSound::greeting }));
}

TEST_F(NoticePagesTest, TheNotificationsPage)
{
    auto *screen = open(false);
    EXPECT_EQ(screen->findChild<PlainLabel *>(QStringLiteral("pageTitle"))->text(), QStringLiteral("Notificaciones"));
    EXPECT_TRUE(screen->emptyText()->isVisible());
    EXPECT_EQ(screen->emptyText()->text(), QStringLiteral("Todavía no llegó ningún aviso."));
    EXPECT_FALSE(screen->muteSwitch()->isOn());
    click(screen->muteSwitch());
    EXPECT_TRUE(screen->muteSwitch()->isOn());
    // The mute has its own key: sounds_enabled stays true, so muting does not touch the master
    // switch of the sounds page.
    EXPECT_EQ(file(), R"({"sounds_enabled":true,"muted":true,"silenced":[],"launch_offered":false})");
    // Changed elsewhere, shown here.
    controller()->setMuted(false);
    EXPECT_FALSE(screen->muteSwitch()->isOn());
}

TEST_F(NoticePagesTest, TheNewestThirtyNotices)
{
    auto *screen = open(false);
    // More than the page shows: of the notices 0 to 44 it keeps 30, newest first, so the top is 44
    // and the last is 44 - 29 = 15.
    for (int i = 0; i < 45; ++i)
        controller()->notify(makeNotice(MascotEvent::task, QStringLiteral("Tarea %1").arg(i), QStringLiteral("Nueva tarea")),
            KivoSound::task);
    drainEvents();
    ASSERT_EQ(screen->noticeRows()->count(), 30);
    EXPECT_EQ(screen->noticeRows()->messageAt(0), QStringLiteral("Tarea 44"));
    EXPECT_EQ(screen->noticeRows()->messageAt(29), QStringLiteral("Tarea 15"));
    EXPECT_FALSE(screen->emptyText()->isVisible());
    // One that arrives while the page is open goes on top; one without a title reads its kind's.
    controller()->notify(makeNotice(MascotEvent::message, QStringLiteral("Bruno: ¿vienes?")), KivoSound::message);
    // Still 30 with one more on top, so an older row had to leave; "Tarea 44" moves from row 0 to
    // row 1.
    EXPECT_EQ(screen->noticeRows()->count(), 30);
    EXPECT_EQ(screen->noticeRows()->titleAt(0), QStringLiteral("Mensaje nuevo"));
    EXPECT_EQ(screen->noticeRows()->messageAt(0), QStringLiteral("Bruno: ¿vienes?"));
    EXPECT_EQ(screen->noticeRows()->messageAt(1), QStringLiteral("Tarea 44"));
}

// Letters with tails keep them in the notices' rows and their heading: every line painted on the
// page takes its font's whole height, with nothing clipped off above or below.
TEST_F(NoticePagesTest, TheNoticeRowsPaintEveryLineWhole)
{
    auto *screen = open(false);
    // The texts mix letters that go below the line, such as g, j, p and q, with accents and ñ
    // above it, so that a row cut short at either edge loses something.
    controller()->notify(makeNotice(MascotEvent::task, QStringLiteral("Pagar, según lo pactado, la grúa"),
                             QStringLiteral("Tarea pequeña: jugos y quesos")),
        KivoSound::task);
    controller()->notify(makeNotice(MascotEvent::message, QStringLiteral("Pepa: ¿quedamos el jueves?")), KivoSound::message);
    drainEvents();
    ASSERT_EQ(screen->noticeRows()->count(), 2);
    const TextLines text(screen);
    // Counts the lines of the two messages that were found. Without it, a page that painted no
    // rows would pass, as the loop would have nothing to fail on.
    int rowLines = 0;
    for (const TextLines::Line &l : text.lines()) {
        if (l.text.contains(QStringLiteral("Pepa")) || l.text.contains(QStringLiteral("grúa")))
            ++rowLines;
        EXPECT_EQ(l.cut(), 0) << l.text.toStdString() << " line " << l.line.top() << ".." << l.line.bottom()
                              << " clip " << l.clip.top() << ".." << l.clip.bottom();
    }
    // One line for each message; a message broken in two, or missing, changes the number only if
    // its marked word is affected.
    EXPECT_EQ(rowLines, 2);
}

// None of the settings pages offers the start-at-login switch: it lives in the floating panels.
TEST_F(NoticePagesTest, NoStartAtLoginSwitch)
{
    // With can_configure true the actions page shows the company's settings, whose switches must
    // be searched too. It has to be registered before that page opens.
    server.on("GET", "/assistant/status", FakeResponse::json(200, R"({"available":true,"reason":null,)"
        R"("assistant_enabled":true,"reminders_enabled":true,"can_configure":true,"usage":null})"));
    // The braces build the pages from left to right, so pages[2] is the actions screen, the one
    // waited for below.
    std::vector<QWidget *> pages { open(true), open(false), show(new AssistantActionsScreen(*container)) };
    ASSERT_TRUE(spinUntil([&] { return pages[2]->findChild<QWidget *>(QStringLiteral("companySettings")); }));
    QStringList labels;
    for (QWidget *page : pages)
        for (SwitchRow *row : page->findChildren<SwitchRow *>())
            labels << row->titleLabel()->text();
    // Seven on the sounds page (the master and six sounds), one mute and two on the actions page:
    // 10. The exact number makes sure the search below had all the rows to look at, since an empty
    // list would pass it.
    EXPECT_EQ(labels.size(), 7 + 1 + 2);
    for (const QString &l : labels) {
        EXPECT_FALSE(l.contains(QStringLiteral("inicio"), Qt::CaseInsensitive)) << l.toStdString();
        EXPECT_FALSE(l.contains(QStringLiteral("iniciar"), Qt::CaseInsensitive)) << l.toStdString();
    }
    EXPECT_EQ(launch->writes, 0);
}

} // namespace
