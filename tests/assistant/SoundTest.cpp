// The six sound files and the player over them.
#include "core/platform/PulseSoundOutput.h"
#include "core/platform/SoundEffects.h"
#include "core/platform/WaveFile.h"
#include "features/assistant/application/SoundPlayer.h"

#include "Await.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWaveDecoder>
#include <QtEndian>

#include <mutex>
#include <thread>

using namespace kivo;
using namespace kivo::test;

namespace {

// What the toolkit's own reader (the one its sound effects play through) makes of a file's bytes.
std::optional<WaveSound> qtReads(const QByteArray &bytes)
{
    QBuffer file;
    file.setData(bytes);
    file.open(QIODevice::ReadOnly);
    // The decoder reads from the buffer through a pointer, so the buffer is declared first and
    // outlives it.
    QWaveDecoder decoder(&file);
    if (!decoder.open(QIODevice::ReadOnly) || !decoder.audioFormat().isValid())
        return std::nullopt;
    const QAudioFormat f = decoder.audioFormat();
    WaveSound sound;
    sound.sampleRate = f.sampleRate();
    sound.channels = f.channelCount();
    sound.bitsPerSample = f.bytesPerSample() * 8;
    sound.floating = f.sampleFormat() == QAudioFormat::Float;
    sound.samples = decoder.readAll();
    return sound;
}

// Both readers refusing counts as agreement. When one alone refuses, the assertion leaves before
// an empty optional is dereferenced, and since it leaves just this helper, a table test goes on to
// its next row.
void expectSameSound(const std::optional<WaveSound> &ours, const std::optional<WaveSound> &qt)
{
    ASSERT_EQ(ours.has_value(), qt.has_value());
    if (!ours)
        return;
    EXPECT_EQ(ours->sampleRate, qt->sampleRate);
    EXPECT_EQ(ours->channels, qt->channels);
    EXPECT_EQ(ours->bitsPerSample, qt->bitsPerSample);
    EXPECT_EQ(ours->floating, qt->floating);
    EXPECT_EQ(ours->samples, qt->samples);
}

// Writes v as four little-endian bytes and keeps the first ones, which are the low ones:
// le(0x1234, 2) gives 34 12. A value too big for the bytes asked for loses its high part.
QByteArray le(quint32 v, int bytes)
{
    QByteArray b(4, 0);
    qToLittleEndian(v, b.data());
    return b.left(bytes);
}

// A RIFF chunk is a four-character id, a 32-bit size and the body. An odd body gets a padding byte
// that the size does not count: 7 bytes declare 7 and take up 8. The default of -1 writes the true
// size; zero or more writes that number in its place.
QByteArray chunk(const char *id, const QByteArray &body, qsizetype declared = -1)
{
    QByteArray c = QByteArray(id) + le(quint32(declared < 0 ? body.size() : declared), 4) + body;
    return body.size() % 2 ? c + '\0' : c;
}

// The frame size and byte rate follow from the other fields: 16-bit stereo at 44100 has frames of
// 2 * 16 / 8 = 4 bytes and 176400 bytes a second. For the 4-bit mono ADPCM row the integer
// division gives 0 for both.
QByteArray format(int tag, int channels, int rate, int bits, int extensibleTag = 0)
{
    const int frame = channels * bits / 8;
    QByteArray f = le(quint32(tag), 2) + le(quint32(channels), 2) + le(quint32(rate), 4) + le(quint32(rate * frame), 4)
        + le(quint32(frame), 2) + le(quint32(bits), 2);
    // The extensible form adds 24 bytes: the length of what follows (22), the valid bits, the
    // channel mask and a 16-byte format id. The id begins with the real tag, so 0xFFFE outside and
    // 1 here mean PCM.
    if (extensibleTag)
        f += le(22, 2) + le(quint32(bits), 2) + le(0, 4) + le(quint32(extensibleTag), 2)
            + QByteArray::fromHex("000000001000800000aa00389b71");
    return chunk("fmt ", f);
}

// The size counts the WAVE tag and the chunks but not the eight bytes up to and including itself.
// A 24-byte format chunk and a 104-byte data chunk give 132 in a file of 140 bytes.
QByteArray riff(const QByteArray &chunks)
{
    return "RIFF" + le(quint32(chunks.size() + 4), 4) + "WAVE" + chunks;
}

// A pattern instead of silence, so that shifted, swapped or lost bytes show in a comparison. It
// runs 11, 48, 85 and so on, and as 37 is odd it repeats only after 256 bytes.
QByteArray samples(int n)
{
    QByteArray b(n, 0);
    for (int i = 0; i < n; ++i)
        b[i] = char(i * 37 + 11);
    return b;
}

TEST(WaveReader, ReadsTheShippedSoundsAsTheToolkitDoes)
{
    for (KivoSound s : allKivoSounds) {
        QFile f(DesktopSoundPlayer::pathOf(s));
        SCOPED_TRACE(f.fileName().toStdString());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const std::optional<WaveSound> ours = readWave(bytes);
        ASSERT_TRUE(ours);
        // A floor on the size, so that two readers that both find next to nothing do not pass as
        // agreeing.
        EXPECT_GT(ours->samples.size(), 40000);
        expectSameSound(ours, qtReads(bytes));
    }
}

TEST(WaveReader, ReadsWhatTheToolkitReadsAsItDoes)
{
    // 96 bytes divide evenly into the 2-byte and 8-byte frames of the PCM rows, so no part of a
    // frame is left over to be treated differently.
    const QByteArray pcm = samples(96);
    // The rows carry no expected values, because the toolkit's own answer, a sound or a refusal,
    // is the expectation. The file cut in the header keeps 30 of its 36 bytes and so ends inside
    // the format chunk's body.
    const std::pair<const char *, QByteArray> rows[] = {
        { "16-bit mono", riff(format(1, 1, 44100, 16) + chunk("data", pcm)) },
        { "8-bit stereo", riff(format(1, 2, 22050, 8) + chunk("data", pcm)) },
        { "32-bit stereo", riff(format(1, 2, 48000, 32) + chunk("data", pcm)) },
        { "a chunk between", riff(format(1, 1, 8000, 16) + chunk("fact", samples(4)) + chunk("data", pcm)) },
        { "ADPCM", riff(format(2, 1, 44100, 4) + chunk("data", pcm)) },
        { "not WAVE", "RIFF" + le(100, 4) + "AVI " + format(1, 1, 44100, 16) + chunk("data", pcm) },
        { "empty", QByteArray() },
        { "cut in the header", riff(format(1, 1, 44100, 16)).left(30) },
    };
    for (const auto &[name, bytes] : rows) {
        SCOPED_TRACE(name);
        expectSameSound(readWave(bytes), qtReads(bytes));
    }
}

// Where the toolkit's reader gives up or reads a format it cannot play (none of them shipped).
TEST(WaveReader, ReadsTheOtherFormatsItCanPlay)
{
    const QByteArray pcm = samples(96);
    struct Row
    {
        const char *name;
        QByteArray bytes;
        std::optional<std::pair<int, bool>> read; // bits, floating
    };
    // A nullopt row is a file readWave must refuse: 24-bit samples, or a file without its data or
    // format chunk. The LIST chunk has a 7-byte body, so a reader that forgets the padding byte
    // would look for the next chunk one byte too early.
    const Row rows[] = {
        { "float", riff(format(3, 1, 48000, 32) + chunk("data", pcm)), std::pair { 32, true } },
        { "extensible", riff(format(0xFFFE, 2, 48000, 16, 1) + chunk("data", pcm)), std::pair { 16, false } },
        { "an odd chunk first", riff(chunk("LIST", samples(7)) + format(1, 1, 8000, 16) + chunk("data", pcm)),
            std::pair { 16, false } },
        { "24-bit", riff(format(1, 1, 44100, 24) + chunk("data", pcm)), std::nullopt },
        { "no data", riff(format(1, 1, 44100, 16)), std::nullopt },
        { "no format", riff(chunk("data", pcm)), std::nullopt },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<WaveSound> sound = readWave(row.bytes);
        ASSERT_EQ(sound.has_value(), row.read.has_value());
        if (!sound)
            continue;
        EXPECT_EQ(std::pair(sound->bitsPerSample, sound->floating), *row.read);
        EXPECT_EQ(sound->samples, pcm);
    }
}

// A file cut short keeps the whole frames it has.
TEST(WaveReader, AFileCutShortKeepsItsWholeFrames)
{
    const QByteArray pcm = samples(96);
    const QByteArray whole = riff(format(1, 2, 44100, 16) + chunk("data", pcm));
    // The whole file is 12 + 24 + 8 + 96 = 140 bytes. Cutting 6 leaves 90 bytes of samples where
    // the header still declares 96: 22 frames of 4 bytes and 2 bytes more. The part frame is
    // dropped, which leaves 88.
    const std::optional<WaveSound> cut = readWave(whole.left(whole.size() - 6));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->samples, pcm.left(88));
}

// Holds each sound until told to stop or let go; notes how each ended.
class HeldOutput final : public SoundOutput
{
public:
    // Runs on a thread other than the test's. The start is noted before the loop and the end after
    // it, so a test can wait until a sound is under way. The lock is not held while looping, or
    // started and ended would block the test.
    void play(const WaveSound &sound, const std::atomic<bool> &stop) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_started.push_back(sound.samples.size());
        }
        while (hold && !stop)
            std::this_thread::yield();
        std::lock_guard lock(m_mutex);
        // The flag as read here tells a sound that was stopped (true) from one let go through hold
        // (false).
        m_ended.push_back({ sound.samples.size(), stop.load() });
    }
    // Returns a copy made under the lock, since play may append on its own thread while the test
    // looks at the list.
    std::vector<qsizetype> started() const
    {
        std::lock_guard lock(m_mutex);
        return m_started;
    }
    std::vector<std::pair<qsizetype, bool>> ended() const
    {
        std::lock_guard lock(m_mutex);
        return m_ended;
    }
    // Atomic because the test clears it while play is reading it on another thread.
    std::atomic<bool> hold = true;

private:
    mutable std::mutex m_mutex;
    std::vector<qsizetype> m_started;
    std::vector<std::pair<qsizetype, bool>> m_ended;
};

// The byte count of the samples stands for the sound's identity, as HeldOutput is given samples
// and no file name. The result of readWave is dereferenced unchecked, so the shipped file has to
// be readable.
qsizetype samplesOf(KivoSound sound)
{
    QFile f(DesktopSoundPlayer::pathOf(sound));
    f.open(QIODevice::ReadOnly);
    return readWave(f.readAll())->samples.size();
}

TEST(Sounds, PlayingOneStopsTheOneStillPlaying)
{
    auto output = std::make_shared<HeldOutput>();
    const qsizetype greeting = samplesOf(KivoSound::greeting), task = samplesOf(KivoSound::task);
    SoundEffects effects({ DesktopSoundPlayer::pathOf(KivoSound::greeting), DesktopSoundPlayer::pathOf(KivoSound::task) },
        output);
    // Sounds are played by their position in the list of paths: 0 is the greeting, 1 the task.
    effects.play(0);
    ASSERT_TRUE(spinUntil([&] { return output->started().size() == 1; }));
    EXPECT_EQ(output->started()[0], greeting);
    EXPECT_FALSE(effects.settled());
    effects.play(1);
    // Waits for the second start and the first end together, so the test does not depend on which
    // comes first.
    ASSERT_TRUE(spinUntil([&] { return output->started().size() == 2 && output->ended().size() == 1; }));
    EXPECT_EQ(output->started()[1], task);
    EXPECT_EQ(output->ended()[0], std::make_pair(greeting, true));
    EXPECT_FALSE(effects.settled());
    // Lets the second sound go without asking it to stop, so its end is noted with false.
    output->hold = false;
    ASSERT_TRUE(spinUntil([&] { return effects.settled(); }));
    EXPECT_EQ(output->ended()[1], std::make_pair(task, false));
}

// Ending while a sound plays stops it and waits for it: no thread outlives its effects.
TEST(Sounds, EndingStopsTheSoundStillPlaying)
{
    auto output = std::make_shared<HeldOutput>();
    {
        SoundEffects effects({ DesktopSoundPlayer::pathOf(KivoSound::urgent) }, output);
        effects.play(0);
        ASSERT_TRUE(spinUntil([&] { return output->started().size() == 1; }));
    }
    // hold is still true when the block ends, so just the stop flag can end the sound. The list is
    // read without waiting, which holds only if the destructor has waited for play to return.
    ASSERT_EQ(output->ended().size(), 1u);
    EXPECT_TRUE(output->ended()[0].second);
}

#if defined(Q_OS_LINUX)
// No sound library, or no sound server to reach: the sound is not heard and play returns.
TEST(Sounds, NoSoundServerIsSilence)
{
    QFile f(DesktopSoundPlayer::pathOf(KivoSound::greeting));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const WaveSound sound = *readWave(f.readAll());
    const std::atomic<bool> go = false;
    // A library of this name cannot be loaded. The second play goes through the state that the
    // first failure left behind.
    PulseSoundOutput missing("libkivo-no-such-sound-library.so");
    EXPECT_NO_THROW(missing.play(sound, go));
    EXPECT_NO_THROW(missing.play(sound, go));
    const QByteArray server = qgetenv("PULSE_SERVER");
    QTemporaryDir dir;
    // The socket path lies in a new, empty folder, so nothing listens there. It is set before the
    // output is made, so it counts whether it is read then or at play.
    qputenv("PULSE_SERVER", "unix:" + dir.filePath(QStringLiteral("none")).toUtf8());
    PulseSoundOutput unreachable;
    EXPECT_NO_THROW(unreachable.play(sound, go));
    if (server.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", server);
}
// Where a client would find a server, or start one, the library is opened; only where nothing
// could hear a sound it is not.
TEST(Sounds, AServerIsLookedForWhereAClientFindsIt)
{
    // A case starts from a machine with no server in sight; set then changes its files, its
    // variables or the signs themselves, and answers is what soundServerMayAnswer must say.
    struct Case
    {
        const char *name;
        bool answers;
        std::function<void(const QString &root, QMap<QByteArray, QByteArray> &env, SoundServerSigns &signs)> set;
    };
    // Creates the parent folders first, which QFile does not do. Empty ordinary files take the
    // place of the sockets and the daemon, so a path that merely exists has to be enough.
    const auto write = [](const QString &path, const QByteArray &text) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // The cases about starting a daemon turn root off, which is no sign by itself, as the second
    // row shows. With no runtime folder named the answer is true though no server was found: it
    // means "may answer" and leans towards opening the library.
    const Case cases[] = {
        { "nothing, as root", false, [](auto &, auto &, auto &) { } },
        { "nothing, no daemon to start", false, [](auto &, auto &, auto &s) { s.root = false; } },
        { "a daemon a user client starts", true,
            [&](auto &root, auto &, auto &s) { s.root = false; write(root + "/bin/pulseaudio", ""); } },
        { "a daemon of the configuration", true,
            [&](auto &root, auto &, auto &s) { s.root = false; write(root + "/etc/client.conf", "daemon-binary = /x\n"); } },
        { "the session's socket", true, [&](auto &root, auto &, auto &) { write(root + "/run/pulse/native", ""); } },
        { "the system's socket", true, [&](auto &root, auto &, auto &) { write(root + "/system/native", ""); } },
        { "a server named", true, [](auto &, auto &env, auto &) { env["PULSE_SERVER"] = "tcp:elsewhere"; } },
        { "a configuration of its own", true, [](auto &, auto &env, auto &) { env["PULSE_CLIENTCONFIG"] = "/x"; } },
        { "no runtime folder", true, [](auto &, auto &env, auto &) { env.remove("XDG_RUNTIME_DIR"); } },
        { "a server configured", true,
            [&](auto &root, auto &, auto &) { write(root + "/etc/client.conf.d/50-x.conf", "  default-server=tcp:x\n"); } },
        { "a server configured by the user", true,
            [&](auto &root, auto &, auto &) { write(root + "/home/.config/pulse/client.conf", "default-server = x\n"); } },
        { "a configured server commented out", false, [&](auto &root, auto &, auto &) {
             // Covers both comment signs, and below them a second file whose one setting names no
             // server; neither may count.
             write(root + "/etc/client.conf", "; default-server = x\n# default-server = y\n");
             write(root + "/etc/client.conf.d/01-x.conf", "autospawn = yes\n");
         } },
        { "the display names one", true, [](auto &, auto &, auto &s) { s.displayNamesServer = [] { return true; }; } },
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString root = dir.path();
        QDir().mkpath(root + "/run");
        QMap<QByteArray, QByteArray> env { { "XDG_RUNTIME_DIR", (root + "/run").toLocal8Bit() },
            { "HOME", (root + "/home").toLocal8Bit() } };
        SoundServerSigns signs;
        signs.configFolder = root + "/etc";
        signs.systemSocket = root + "/system/native";
        signs.daemon = root + "/bin/pulseaudio";
        signs.root = true;
        // Answered here so that the machine's real display has no say in the result.
        signs.displayNamesServer = [] { return false; };
        c.set(root, env, signs);
        // A name missing from the map gives a null QByteArray, as qgetenv does for an unset
        // variable. env is held by reference, so it has to outlive the check.
        signs.env = [&env](const char *name) { return env.value(name); };
        EXPECT_EQ(soundServerMayAnswer(signs), c.answers) << c.name;
    }
}

TEST(Sounds, WithNoServerToHearTheLibraryIsNotOpened)
{
    QFile f(DesktopSoundPlayer::pathOf(KivoSound::greeting));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const WaveSound sound = *readWave(f.readAll());
    const std::atomic<bool> go = false;
    // This is the real library's name, so where it is installed the signs alone keep it closed.
    // XDG_RUNTIME_DIR names a folder that does not exist instead of being left out, because
    // without it a server may answer.
    PulseSoundOutput none("libpulse-simple.so.0", [] {
        SoundServerSigns signs;
        signs.env = [](const char *name) { return name == QByteArrayView("XDG_RUNTIME_DIR") ? QByteArray("/nonexistent") : QByteArray(); };
        signs.configFolder = QStringLiteral("/nonexistent");
        signs.systemSocket = QStringLiteral("/nonexistent/native");
        signs.root = true;
        return signs;
    });
    none.play(sound, go);
    EXPECT_FALSE(none.opened());
    EXPECT_EQ(none.heard(), 0);
}

// A server found the way the client looks for one hears the sound to its end.
TEST(Sounds, ARunningServerHearsTheSound)
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (daemon.isEmpty())
        GTEST_SKIP() << "no sound server to run";
    QTemporaryDir dir;
    const QString runtime = dir.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime + "/pulse");
    const QString socket = runtime + "/pulse/native";
    QProcess server;
    // The server gets the temporary folder as its home and runtime folder, which keeps it apart
    // from a sound server of the user's own.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("HOME"), dir.path());
    env.remove(QStringLiteral("PULSE_SERVER"));
    server.setProcessEnvironment(env);
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // -n skips the default start-up script, so just the two modules named here are loaded. The
    // null sink needs no sound card, and an idle time of -1 keeps the server from leaving while it
    // has no client.
    server.start(daemon, { "--daemonize=no", "-n", "--log-level=error", "--exit-idle-time=-1", "--load=module-null-sink",
                             "--load=module-native-protocol-unix socket=" + socket });
    ASSERT_TRUE(server.waitForStarted());
    // The wait also ends when the server exits, so a failed start does not take the full 20
    // seconds. The socket is then checked again, because either cause may have ended the wait.
    const bool up = spinUntil([&] { return QFileInfo::exists(socket) || server.state() == QProcess::NotRunning; }, 20000)
        && QFileInfo::exists(socket);
    if (!up)
        GTEST_SKIP() << "the sound server did not start here";
    const QByteArray runtimeBefore = qgetenv("XDG_RUNTIME_DIR"), serverBefore = qgetenv("PULSE_SERVER");
    // The output is a client inside this process, so this process needs the server's runtime
    // folder as well. PULSE_SERVER would come before the socket found there, so it is removed.
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    qunsetenv("PULSE_SERVER");
    QFile f(DesktopSoundPlayer::pathOf(KivoSound::greeting));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    WaveSound sound = *readWave(f.readAll());
    // A tenth of a second of it: the sink plays in real time.
    sound.samples.truncate(sound.sampleRate / 10 * sound.bytesPerFrame());
    const std::atomic<bool> go = false;
    PulseSoundOutput output;
    output.play(sound, go);
    EXPECT_TRUE(output.opened());
    EXPECT_EQ(output.heard(), 1);
    qputenv("XDG_RUNTIME_DIR", runtimeBefore);
    if (!serverBefore.isNull())
        qputenv("PULSE_SERVER", serverBefore);
    server.kill();
    server.waitForFinished();
}
#endif

TEST(Sounds, EverySoundHasItsWaveFile)
{
    const std::pair<KivoSound, const char *> rows[] = { { KivoSound::greeting, "saludo.wav" },
        { KivoSound::task, "tarea.wav" }, { KivoSound::meeting, "reunion.wav" }, { KivoSound::message, "mensaje.wav" },
        { KivoSound::completed, "completado.wav" }, { KivoSound::urgent, "urgente.wav" } };
    for (const auto &[sound, file] : rows) {
        SCOPED_TRACE(file);
        const QString path = DesktopSoundPlayer::pathOf(sound);
        EXPECT_TRUE(path.endsWith(QStringLiteral("/sounds/") + QLatin1String(file)));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // 44 bytes hold the plainest header: 12 of RIFF, 24 of format and 8 of data. The format
        // chunk must come straight after WAVE here, which is stricter than readWave, as that also
        // takes files with another chunk first.
        const QByteArray head = f.read(44);
        EXPECT_TRUE(head.startsWith("RIFF"));
        EXPECT_EQ(head.mid(8, 8), QByteArray("WAVEfmt "));
        EXPECT_GT(f.size(), 10000);
        // The name and the look-up undo each other. The look-up minds upper case, as "Greeting"
        // after the loop shows.
        EXPECT_EQ(kivoSoundNamed(name(sound)), sound);
    }
    EXPECT_EQ(kivoSoundNamed(QStringLiteral("Greeting")), std::nullopt);
}

TEST(Sounds, MissingFilesAreSilence)
{
    QTemporaryDir dir;
    SoundEffects effects({ dir.filePath(QStringLiteral("none.wav")), DesktopSoundPlayer::pathOf(KivoSound::task) });
    EXPECT_NO_THROW(effects.play(0));
    EXPECT_NO_THROW(effects.play(1));
    // 7 is past the end of the two files: the call does nothing that shows, and lastPlayed stays
    // at 1.
    EXPECT_NO_THROW(effects.play(7));
    EXPECT_EQ(effects.lastPlayed(), 1);
    DesktopSoundPlayer player;
    for (KivoSound s : allKivoSounds)
        EXPECT_NO_THROW(player.play(s));
    // play may return before its sound is over, so the test waits for both to come to rest, with
    // or without a sound server.
    EXPECT_TRUE(spinUntil([&] { return effects.settled() && player.settled(); }));
}

// Only what is played is read: the greeting at start-up reads its own file and no other.
TEST(Sounds, AFileIsReadWhenItIsFirstPlayed)
{
    QTemporaryDir dir;
    const QStringList files { DesktopSoundPlayer::pathOf(KivoSound::greeting), DesktopSoundPlayer::pathOf(KivoSound::task),
        dir.filePath(QStringLiteral("none.wav")) };
    SoundEffects effects(files);
    // Each pair is the index played and the number of files read by then. The second greeting adds
    // no read, the missing file at 2 is not counted, the task brings the count to 2, and the
    // greeting after it still needs no new read.
    const std::pair<int, int> plays[] = { { 0, 1 }, { 0, 1 }, { 2, 1 }, { 1, 2 }, { 0, 2 } };
    EXPECT_EQ(effects.readCount(), 0);
    for (const auto &[index, read] : plays) {
        SCOPED_TRACE(index);
        effects.play(index);
        // Checked straight after play with no wait, so the read has to be counted before play
        // returns.
        EXPECT_EQ(effects.readCount(), read);
    }
    EXPECT_TRUE(spinUntil([&] { return effects.settled(); }));
}

} // namespace
