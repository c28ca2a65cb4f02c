// The start-at-login entry under a temporary configuration folder.
#include "core/platform/DesktopLaunchService.h"

#include "UserFileFaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kivo;
using namespace kivo::test;

namespace {

// Runs DesktopLaunchService against real files and compares the bytes on disk with its answers.
// The fixture points XDG_CONFIG_HOME at a fresh temporary folder before a test body builds its
// service, and puts the process-wide variables back afterwards. A test switches the entry on or
// off, or plants a file by hand, then checks isEnabled() and the file. An empty array from
// readEntryFile can mean a missing file as well as an empty one, so tests that must tell them
// apart use QFile::exists or onDisk.
QByteArray readEntryFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class LaunchEntry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // qgetenv gives a null array for an unset variable, and TearDown relies on that to unset
        // it again. HOME is saved too, though SetUp leaves it alone, because one test changes it.
        savedXdg = qgetenv("XDG_CONFIG_HOME");
        savedHome = qgetenv("HOME");
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    }
    void TearDown() override
    {
        savedXdg.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", savedXdg);
        savedHome.isNull() ? qunsetenv("HOME") : qputenv("HOME", savedHome);
    }
    QString entry() const { return config.filePath(QStringLiteral("autostart/KivoBot.desktop")); }

    QTemporaryDir config;
    QByteArray savedXdg, savedHome;
};

TEST_F(LaunchEntry, WritesTheExactFileWithThePathEscaped)
{
    DesktopLaunchService launch(QStringLiteral("/opt/Kivo Bot/bin$1/kivo"));
    EXPECT_TRUE(launch.isSupported());
    EXPECT_FALSE(launch.isEnabled());
    launch.setEnabled(true);
    EXPECT_EQ(readEntryFile(entry()),
        QByteArray("[Desktop Entry]\n"
                   "Type=Application\n"
                   "Name=KivoBot\n"
                   "Exec=\"/opt/Kivo Bot/bin\\\\$1/kivo\" --background\n"
                   "Terminal=false\n"
                   "X-GNOME-Autostart-enabled=true\n"));
    EXPECT_TRUE(launch.isEnabled());
}

TEST_F(LaunchEntry, EscapesEveryCharacterAShellOrFieldCodeWouldRead)
{
    const QByteArray file = DesktopLaunchService::desktopEntry(QStringLiteral("/a\"b`c$d\\e%f"));
    // A backslash in the path ends up as four: Exec quoting doubles it, then the string rule
    // doubles both. The quote, backtick and dollar get two in front, and % becomes %% because a
    // single one starts a field code.
    EXPECT_TRUE(file.contains("Exec=\"/a\\\\\"b\\\\`c\\\\$d\\\\\\\\e%%f\" --background\n")) << file.toStdString();
    // A line break in the path must not start a line of its own, or the path could add a key such
    // as Hidden=true, which reads as off.
    EXPECT_FALSE(DesktopLaunchService::desktopEntry(QStringLiteral("/a\nHidden=true")).contains("\nHidden"));
}

TEST_F(LaunchEntry, ReadsTheEntrysOwnSwitches)
{
    struct Row
    {
        const char *file;
        bool enabled;
    };
    const Row rows[] = {
        { "[Desktop Entry]\nType=Application\nExec=kivo\n", true },
        { "[Desktop Entry]\nType=Application\nHidden=true\n", false },
        { "[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", false },
        { "[Desktop Entry]\nX-GNOME-Autostart-enabled=true\nHidden=false\n", true },
    };
    QDir().mkpath(config.filePath(QStringLiteral("autostart")));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.file);
        QFile f(entry());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(row.file);
        f.close();
        // The service is built for /x while the first row's file names kivo, so the answer does
        // not depend on a matching path. With neither switch present the entry counts as on.
        EXPECT_EQ(DesktopLaunchService(QStringLiteral("/x")).isEnabled(), row.enabled);
    }
}

TEST_F(LaunchEntry, OffDeletesTheEntry)
{
    DesktopLaunchService launch(QStringLiteral("/usr/bin/kivo"));
    launch.setEnabled(true);
    ASSERT_TRUE(QFile::exists(entry()));
    launch.setEnabled(false);
    EXPECT_FALSE(QFile::exists(entry()));
    EXPECT_FALSE(launch.isEnabled());
}

// An entry that cannot reach the disk leaves what was there byte for byte (or nothing, not even
// an empty entry) and no temporary file, and says so.
TEST_F(LaunchEntry, AFullDiskLeavesNoEmptyEntry)
{
    const QByteArray old = "[Desktop Entry]\nType=Application\nExec=\"/old/kivo\" --background\n";
    for (const bool existed : { true, false }) {
        SCOPED_TRACE(existed ? "an old entry" : "no entry yet");
        const QString folder = config.filePath(QStringLiteral("autostart"));
        ASSERT_TRUE(QDir().mkpath(folder));
        FullDisk disk(folder);
        if (existed) {
            // The block ends before disk.fill(), so QFile's destructor has flushed and closed the
            // old entry while there is still room.
            QFile f(entry());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        DesktopLaunchService launch(QStringLiteral("/usr/bin/kivo"));
        disk.fill();
        EXPECT_FALSE(launch.setEnabled(true));
        disk.drain();
        EXPECT_EQ(onDisk(entry()), existed ? "file:" + old : QByteArray("absent"));
        EXPECT_EQ(entriesOf(folder), existed ? QStringList { QStringLiteral("KivoBot.desktop") } : QStringList {});
        EXPECT_EQ(launch.isEnabled(), existed);
        // Clears the old entry so that the second pass starts with none.
        QFile::remove(entry());
    }
}

// Something other than a small regular file in its place reads as off at once and is left as it
// was; an oversized file, a regular one, is replaced by a switch on.
TEST_F(LaunchEntry, AnOddFileInItsPlaceReadsAsOffAtOnce)
{
    const QByteArray content = "[Desktop Entry]\nType=Application\nExec=kivo\n";
    for (const OddFile odd : oddFiles) {
        SCOPED_TRACE(oddFileName(odd));
        QTemporaryDir home;
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        const QString path = home.filePath(QStringLiteral("autostart/KivoBot.desktop"));
        ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("autostart"))));
        putOddFile(odd, path, content);
        const QByteArray before = onDisk(path);
        DesktopLaunchService launch(QStringLiteral("/usr/bin/kivo"));
        // Opening a pipe with nobody at the other end can block, so the watchdog is in place
        // before the first call that may touch the path.
        PipeWatchdog watchdog(path);
        EXPECT_FALSE(launch.isEnabled());
        const bool written = launch.setEnabled(true);
        EXPECT_FALSE(watchdog.fired()) << "blocked on the pipe";
        EXPECT_EQ(written, odd == OddFile::oversized);
        EXPECT_EQ(onDisk(path), written ? "file:" + DesktopLaunchService::desktopEntry(QStringLiteral("/usr/bin/kivo")) : before);
    }
}

TEST_F(LaunchEntry, HomeDefaultAndNoFolderAtAll)
{
    qunsetenv("XDG_CONFIG_HOME");
    qputenv("HOME", config.path().toUtf8());
    DesktopLaunchService launch(QStringLiteral("/usr/bin/kivo"));
    launch.setEnabled(true);
    EXPECT_TRUE(QFile::exists(config.filePath(QStringLiteral(".config/autostart/KivoBot.desktop"))));

    // With both variables gone there is no folder to resolve, so switching on has to change
    // nothing. The listing at the end would show a stray file in the temporary folder.
    qunsetenv("HOME");
    DesktopLaunchService nowhere(QStringLiteral("/usr/bin/kivo"));
    EXPECT_FALSE(nowhere.isSupported());
    EXPECT_FALSE(nowhere.isEnabled());
    nowhere.setEnabled(true);
    EXPECT_FALSE(nowhere.isEnabled());
    EXPECT_EQ(QDir(config.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList { QStringLiteral(".config") });
}

TEST(LaunchLabel, NamesTheSystem)
{
#ifdef Q_OS_WIN
    EXPECT_EQ(launchAtLoginLabel(), QStringLiteral("Iniciar con Windows"));
#else
    EXPECT_EQ(launchAtLoginLabel(), QStringLiteral("Iniciar con el sistema"));
#endif
    // The leading quote keeps a path with spaces, as here in Program Files, together as one
    // program name.
    EXPECT_EQ(DesktopLaunchService::runValue(QStringLiteral("C:/Program Files/Kivo/kivo.exe")).left(1),
        QStringLiteral("\""));
}

} // namespace
