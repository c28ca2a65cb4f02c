// The preferences file: strict reading, the exact bytes written, atomic saves, where it lives.
#include "features/assistant/data/FilePreferencesStore.h"
#include "features/assistant/data/MemoryPreferencesStore.h"
#include "features/assistant/data/PreferencesStore.h"

#include "UserFileFaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

using namespace kivo;
using namespace kivo::test;

namespace {

// Runs the file-backed and in-memory preference stores on real files in temporary folders and
// compares whole SoundPreferences values and exact bytes. Tests put bytes in place with writeAll
// or a store's save, then look from outside, with readAll or the fault helpers, and from inside,
// with load. A second store on the same path tells what reached the disk from what the first store
// merely remembers. The provider test changes the process environment, which the other tests
// share, and puts it back.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE leaves just this function, so a failed open fails the test but the caller goes on.
// Opening for writing truncates, so a table's next row replaces the last one's bytes whole. The
// folder must exist already.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// What load must give when a file is absent or refused as a whole, not a mix of its good fields
// and defaults.
const SoundPreferences D = SoundPreferences::defaults;

// The arguments follow the order of the file's keys, while the designated initialisers follow the
// struct, where launchOffered comes second.
SoundPreferences prefs(bool sounds, bool muted, KivoSoundSet silenced, bool offered)
{
    return SoundPreferences { .soundsEnabled = sounds, .launchOffered = offered, .muted = muted, .silenced = silenced };
}

TEST(Preferences, ReadsStrictly)
{
    struct Row
    {
        const char *file;
        SoundPreferences expected;
    };
    // sounds_enabled and muted must both be there as booleans or the whole file is refused.
    // silenced and launch_offered may be missing or null, counting as empty and false, but a wrong
    // type in them refuses the file too. Inside the list, unknown names, non-strings and repeats
    // are dropped: ["urgent","nope",3,"urgent"] leaves urgent alone.
    const Row rows[] = {
        { R"({"sounds_enabled":false,"muted":true})", prefs(false, true, {}, false) },
        { R"({"sounds_enabled":false})", D },
        { R"({"sounds_enabled":true,"muted":false,"silenced":["urgent","nope",3,"urgent"]})",
            prefs(true, false, { KivoSound::urgent }, false) },
        { R"({"sounds_enabled":true,"muted":true,"silenced":"urgent"})", D },
        { R"({"sounds_enabled":false,"muted":false,"launch_offered":"yes"})", D },
        { R"({"sounds_enabled":true,"muted":true,"silenced":null,"launch_offered":null})", prefs(true, true, {}, false) },
        { R"({"sounds_enabled":false,"muted":false,"silenced":["task","greeting"],"launch_offered":true,"x":1})",
            prefs(false, false, { KivoSound::task, KivoSound::greeting }, true) },
        { R"({"sounds_enabled":null,"muted":false})", D },
        { R"({"sounds_enabled":1,"muted":false})", D },
        { R"([true])", D },
        { R"(true)", D },
        { "", D },
        { "{\"sounds_enabled\":false,\"muted\":true", D }, // cut short
        { "{\"sounds_enabled\":false,\"muted\":true,\"silenced\":[\"\xff\"]}", D }, // not UTF-8
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.file);
        writeAll(path, row.file);
        // A new store for each row, so nothing remembered from an earlier row can answer.
        EXPECT_EQ(FilePreferencesStore(path).load(), row.expected);
    }
    EXPECT_EQ(FilePreferencesStore(dir.filePath(QStringLiteral("none.json"))).load(), D);
}

TEST(Preferences, WritesCompactInItsKeyOrder)
{
    QTemporaryDir dir;
    // The KivoBot folder does not exist yet, so save has to create it.
    const QString path = dir.filePath(QStringLiteral("KivoBot/preferences.json"));
    FilePreferencesStore store(path);
    store.save(prefs(true, false, { KivoSound::greeting, KivoSound::task }, true));
    EXPECT_EQ(readAll(path),
        QByteArray(R"({"sounds_enabled":true,"muted":false,"silenced":["greeting","task"],"launch_offered":true})"));
    EXPECT_EQ(store.load(), prefs(true, false, { KivoSound::greeting, KivoSound::task }, true));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("KivoBot"))).entryList(QDir::Files),
        QStringList { QStringLiteral("preferences.json") });
}

TEST(Preferences, AnUncreatableFolderRaisesNothingAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    // A file where the folder should be.
    writeAll(dir.filePath(QStringLiteral("KivoBot")), "not a folder");
    // The parent folder's name is taken by a file, so creating the folder fails for root as well,
    // unlike the permission case below.
    FilePreferencesStore blocked(dir.filePath(QStringLiteral("KivoBot/preferences.json")));
    EXPECT_NO_THROW(blocked.save(prefs(false, true, {}, true)));
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("KivoBot"))), QByteArray("not a folder"));

    const QString path = dir.filePath(QStringLiteral("ro/preferences.json"));
    FilePreferencesStore store(path);
    store.save(prefs(false, false, {}, true));
    const QByteArray before = readAll(path);
    // Without write permission on the folder no file can be created or renamed in it, which a save
    // through a temporary file needs.
    QFile::setPermissions(dir.filePath(QStringLiteral("ro")), QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_NO_THROW(store.save(prefs(true, true, { KivoSound::urgent }, false)));
    // Permission comes back before the check, so the temporary folder can be deleted at the end
    // even when the check fails.
    QFile::setPermissions(dir.filePath(QStringLiteral("ro")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // (root writes into read-only folders, so only an ordinary user sees the refusal)
    if (geteuid() != 0) {
        EXPECT_EQ(readAll(path), before);
    }
}

// A save that cannot reach the disk keeps the old file byte for byte (or none at all), leaves no
// temporary file, and the values stay for the rest of the run; the next run reads the old file.
TEST(Preferences, AFullDiskKeepsTheOldFileAndTheValuesForTheRun)
{
    const QByteArray old = R"({"sounds_enabled":false,"muted":true,"silenced":[],"launch_offered":true})";
    for (const bool existed : { true, false }) {
        SCOPED_TRACE(existed ? "an old file" : "no file yet");
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("KivoBot"));
        ASSERT_TRUE(QDir().mkpath(folder));
        FullDisk disk(folder);
        const QString path = folder + QStringLiteral("/preferences.json");
        if (existed)
            writeAll(path, old);
        FilePreferencesStore store(path);
        // Filled after the old file is written and drained before the checks, so just the save
        // meets the full disk.
        disk.fill();
        const SoundPreferences next = prefs(true, false, { KivoSound::urgent }, true);
        store.save(next);
        disk.drain();
        EXPECT_EQ(onDisk(path), existed ? "file:" + old : QByteArray("absent"));
        EXPECT_EQ(entriesOf(folder), existed ? QStringList { QStringLiteral("preferences.json") } : QStringList {});
        // The store that failed to write still gives the new values, while a new one on the same
        // path gives what the disk holds: the old values, or the defaults when there was no file.
        EXPECT_EQ(store.load(), next);
        EXPECT_EQ(FilePreferencesStore(path).load(), existed ? prefs(false, true, {}, true) : D);
        // Once the disk has room again the next save writes.
        store.save(next);
        EXPECT_EQ(FilePreferencesStore(path).load(), next);
    }
}

// Something other than a small regular file in its place reads as the defaults at once and is
// left as it was by a save; an oversized file, a regular one, is replaced.
TEST(Preferences, AnOddFileInItsPlaceReadsAsTheDefaultsAtOnce)
{
    const QByteArray content = R"({"sounds_enabled":false,"muted":true,"silenced":[],"launch_offered":true})";
    for (const OddFile odd : oddFiles) {
        SCOPED_TRACE(oddFileName(odd));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("preferences.json"));
        putOddFile(odd, path, content);
        // Taken before the store touches the path, to compare with what the save leaves.
        const QByteArray before = onDisk(path);
        FilePreferencesStore store(path);
        // Opening a named pipe can block until its other end is opened. The watchdog lives across
        // both load and save, so it covers either one blocking.
        PipeWatchdog watchdog(path);
        EXPECT_EQ(store.load(), D);
        store.save(prefs(true, true, {}, false));
        EXPECT_FALSE(watchdog.fired()) << "blocked on the pipe";
        if (odd == OddFile::oversized)
            EXPECT_EQ(onDisk(path), R"(file:{"sounds_enabled":true,"muted":true,"silenced":[],"launch_offered":false})");
        else
            EXPECT_EQ(onDisk(path), before);
        // For the kinds left as they were, these values can come from the store's memory alone.
        EXPECT_EQ(store.load(), prefs(true, true, {}, false));
    }
}

TEST(Preferences, MemoryStoreHoldsTheLastSave)
{
    MemoryPreferencesStore store;
    EXPECT_EQ(store.load(), D);
    store.save(prefs(false, true, { KivoSound::message }, true));
    EXPECT_EQ(store.load(), prefs(false, true, { KivoSound::message }, true));
}

// Where the provider puts the file: APPDATA when set, else the XDG configuration folder; nowhere
// known, in memory.
TEST(Preferences, TheProviderFollowsTheAppDataFolder)
{
    QTemporaryDir appData, xdg;
    const QByteArray savedAppData = qgetenv("APPDATA"), savedXdg = qgetenv("XDG_CONFIG_HOME"),
                     savedHome = qgetenv("HOME");
    // The destructor puts the variables back however the test is left. A null QByteArray means the
    // variable was not set, which differs from set but empty, so it is unset again.
    struct Restore
    {
        QByteArray a, x, h;
        ~Restore()
        {
            a.isNull() ? qunsetenv("APPDATA") : qputenv("APPDATA", a);
            x.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", x);
            h.isNull() ? qunsetenv("HOME") : qputenv("HOME", h);
        }
    } restore { savedAppData, savedXdg, savedHome };

    qunsetenv("APPDATA");
    qputenv("XDG_CONFIG_HOME", xdg.path().toUtf8());
    {
        // A container of its own for each step builds the store from the environment as it then
        // stands, and makes the next load come from the file.
        ProviderContainer c;
        c.read(preferencesStoreProvider)->save(prefs(false, true, {}, true));
    }
    EXPECT_EQ(readAll(xdg.filePath(QStringLiteral("KivoBot/preferences.json"))),
        QByteArray(R"({"sounds_enabled":false,"muted":true,"silenced":[],"launch_offered":true})"));
    {
        ProviderContainer c;
        EXPECT_EQ(c.read(preferencesStoreProvider)->load(), prefs(false, true, {}, true));
    }

    // XDG_CONFIG_HOME stays set, so the file found under appData shows which of the two wins.
    qputenv("APPDATA", appData.path().toUtf8());
    {
        ProviderContainer c;
        c.read(preferencesStoreProvider)->save(D);
    }
    EXPECT_TRUE(QFile::exists(appData.filePath(QStringLiteral("KivoBot/preferences.json"))));

    // HOME has to go too, because the XDG default is the .config folder under it.
    qunsetenv("APPDATA");
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("HOME");
    {
        ProviderContainer c;
        auto store = c.read(preferencesStoreProvider);
        // Saving and loading would look the same with a file, so the cast checks the kind of
        // store.
        EXPECT_NE(dynamic_cast<MemoryPreferencesStore *>(store.get()), nullptr);
        store->save(prefs(false, false, {}, true));
        EXPECT_EQ(store->load(), prefs(false, false, {}, true));
    }
    {
        ProviderContainer c;
        EXPECT_EQ(c.read(preferencesStoreProvider)->load(), D);
    }
}

} // namespace
