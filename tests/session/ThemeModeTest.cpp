/*
 * Checks how the theme choice is kept in a one-word text file: which contents load as which mode,
 * which folder holds the file, and what happens when it cannot be read or written. Some tests call
 * the file store directly on a temporary folder. Others go through the provider in a container,
 * with the environment pointing at such a folder, and use a second container to stand for the next
 * run. The environment belongs to the whole process, so each test that changes it does so through
 * a guard that puts the old values back.
 */
#include "core/platform/AppDataFolder.h"
#include "core/theme/ThemeModeProvider.h"

#include "UserFileFaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kivo {
namespace {

using namespace kivo::test;

// Sets or removes environment variables for one test.
class Env
{
public:
    void set(const char *name, const QByteArray &value)
    {
        // The old value has to be saved before the change; afterwards only the test's own value
        // would be left to restore.
        remember(name);
        qputenv(name, value);
    }
    void unset(const char *name)
    {
        remember(name);
        qunsetenv(name);
    }
    ~Env()
    {
        // A variable that was unset is removed again, not set to an empty string.
        for (const auto &[name, value] : m_saved)
            value ? qputenv(name.constData(), *value) : qunsetenv(name.constData());
    }

private:
    void remember(const char *name)
    {
        // Only the first value seen per name counts. When a test sets APPDATA and later unsets it,
        // the second call must not save the test's own path as the original.
        for (const auto &s : m_saved)
            if (s.first == name)
                return;
        m_saved.emplace_back(
            name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    }
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
};

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // The marker keeps a missing file distinct from an empty one in a failed comparison.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

TEST(ThemeModeTest, FileContentsRead)
{
    QTemporaryDir dir;
    struct Case
    {
        QByteArray content;
        ThemeMode expected;
    };
    // White space around the word is dropped, so "  system \r\n" still loads as system. The rest
    // must match exactly: other case, extra words, no text or bytes that are not UTF-8 all load as
    // light.
    const std::vector<Case> cases {
        { "dark\n", ThemeMode::dark },
        { "  system \r\n", ThemeMode::system },
        { "light", ThemeMode::light },
        { "Dark", ThemeMode::light },
        { "", ThemeMode::light },
        { "dark mode", ThemeMode::light },
        { "\xff\xfe", ThemeMode::light },
    };
    for (const auto &c : cases) {
        QFile f(dir.path() + "/appearance.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.content);
        // Closing flushes the buffered bytes, which load() needs because it opens the file by
        // itself.
        f.close();
        EXPECT_EQ(FileThemeModeStore(dir.path()).load(), c.expected) << c.content.toStdString();
    }
    EXPECT_EQ(FileThemeModeStore(dir.path() + "/missing").load(), ThemeMode::light);
}

TEST(ThemeModeTest, SelectWritesTheBareNameAndCreatesTheFolder)
{
    QTemporaryDir dir;
    Env env;
    // Set before the container exists, since the provider's store finds its folder through the
    // environment. The KivoBot folder below it is not there yet, so the first select has to create
    // it.
    env.set("APPDATA", dir.path().toUtf8());
    const QString file = dir.path() + "/KivoBot/appearance.txt";
    {
        ProviderContainer c;
        EXPECT_EQ(c.read(themeModeProvider), ThemeMode::light);
        c.notifier(themeModeProvider)->select(ThemeMode::system);
        EXPECT_EQ(c.read(themeModeProvider), ThemeMode::system);
        EXPECT_EQ(readFile(file), "system");
        c.notifier(themeModeProvider)->select(ThemeMode::dark);
        EXPECT_EQ(readFile(file), "dark");
    }
    // This container shares no memory with the one destroyed above, so dark can only come from the
    // file.
    ProviderContainer next;
    EXPECT_EQ(next.read(themeModeProvider), ThemeMode::dark) << "the next run loads the stored mode";
}

TEST(ThemeModeTest, WithoutAnyDataFolderTheChoiceLastsForTheRunOnly)
{
    QTemporaryDir dir;
    Env env;
    // All three have to go, because the folder rule falls back from one to the next.
    env.unset("APPDATA");
    env.unset("XDG_CONFIG_HOME");
    env.unset("HOME");
    EXPECT_EQ(appDataFolder(), std::nullopt);
    {
        ProviderContainer c;
        c.notifier(themeModeProvider)->select(ThemeMode::dark);
        EXPECT_EQ(c.read(themeModeProvider), ThemeMode::dark);
    }
    ProviderContainer next;
    EXPECT_EQ(next.read(themeModeProvider), ThemeMode::light);
}

TEST(ThemeModeTest, DataFolderRule)
{
    Env env;
    env.set("APPDATA", "/a/roaming");
    env.set("XDG_CONFIG_HOME", "/x/config");
    env.set("HOME", "/h/user");
    // APPDATA wins over XDG_CONFIG_HOME, which wins over HOME; only the last gets .config added.
    // The paths need not exist, as just the resulting text is compared.
    EXPECT_EQ(appDataFolder(), QString("/a/roaming/KivoBot"));
    env.unset("APPDATA");
    EXPECT_EQ(appDataFolder(), QString("/x/config/KivoBot"));
    env.unset("XDG_CONFIG_HOME");
    EXPECT_EQ(appDataFolder(), QString("/h/user/.config/KivoBot"));
}

// A choice that cannot reach the disk keeps the old file byte for byte (or none), leaves no
// temporary file, and lasts for the run.
TEST(ThemeModeTest, AFullDiskKeepsTheOldFile)
{
    for (const bool existed : { true, false }) {
        SCOPED_TRACE(existed ? "an old file" : "no file yet");
        QTemporaryDir dir;
        Env env;
        env.set("APPDATA", dir.path().toUtf8());
        const QString folder = dir.path() + "/KivoBot";
        ASSERT_TRUE(QDir().mkpath(folder));
        FullDisk disk(folder);
        const QString file = folder + "/appearance.txt";
        if (existed)
            FileThemeModeStore(folder).save(ThemeMode::system);
        ProviderContainer c;
        // The old file is saved before this point, so that it is whole when space runs out.
        disk.fill();
        c.notifier(themeModeProvider)->select(ThemeMode::dark);
        disk.drain();
        EXPECT_EQ(onDisk(file), existed ? QByteArray("file:system") : QByteArray("absent"));
        EXPECT_EQ(entriesOf(folder), existed ? QStringList { "appearance.txt" } : QStringList {});
        EXPECT_EQ(c.read(themeModeProvider), ThemeMode::dark);
    }
}

// Something other than a small regular file in its place reads as light at once and is left as
// it was by a choice; an oversized file, a regular one, is replaced.
TEST(ThemeModeTest, AnOddFileInItsPlaceReadsAsLightAtOnce)
{
    for (const OddFile odd : oddFiles) {
        SCOPED_TRACE(oddFileName(odd));
        QTemporaryDir dir;
        const QString file = dir.path() + "/appearance.txt";
        putOddFile(odd, file, "dark");
        const QByteArray before = onDisk(file);
        FileThemeModeStore store(dir.path());
        // Started before load(), because opening a pipe that has no writer can block for good and
        // would hang the test.
        PipeWatchdog watchdog(file);
        EXPECT_EQ(store.load(), ThemeMode::light);
        store.save(ThemeMode::system);
        EXPECT_FALSE(watchdog.fired()) << "blocked on the pipe";
        EXPECT_EQ(onDisk(file), odd == OddFile::oversized ? QByteArray("file:system") : before);
    }
}

TEST(ThemeModeTest, AnUnwritableFolderIsIgnored)
{
    QTemporaryDir dir;
    // A regular file stands where a parent folder is needed, so creating the folder fails whatever
    // rights the test runs with.
    QFile blocker(dir.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    FileThemeModeStore store(dir.path() + "/file/below");
    EXPECT_NO_THROW(store.save(ThemeMode::dark));
    EXPECT_EQ(store.load(), ThemeMode::light);
}

} // namespace
} // namespace kivo
