// The six sound files and the player over them.
#include "core/platform/SoundEffects.h"
#include "features/assistant/application/SoundPlayer.h"

#include "Await.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace kivo;
using namespace kivo::test;

namespace {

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
        const QByteArray head = f.read(44);
        EXPECT_TRUE(head.startsWith("RIFF"));
        EXPECT_EQ(head.mid(8, 8), QByteArray("WAVEfmt "));
        EXPECT_GT(f.size(), 10000);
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
    EXPECT_NO_THROW(effects.play(7));
    EXPECT_EQ(effects.lastPlayed(), 1);
    DesktopSoundPlayer player;
    for (KivoSound s : allKivoSounds)
        EXPECT_NO_THROW(player.play(s));
    EXPECT_TRUE(spinUntil([&] { return effects.settled() && player.settled(); }));
}

// Only what is played is read: the greeting at start-up reads its own file and no other.
TEST(Sounds, AFileIsReadWhenItIsFirstPlayed)
{
    QTemporaryDir dir;
    const QStringList files { DesktopSoundPlayer::pathOf(KivoSound::greeting), DesktopSoundPlayer::pathOf(KivoSound::task),
        dir.filePath(QStringLiteral("none.wav")) };
    SoundEffects effects(files);
    const std::pair<int, int> plays[] = { { 0, 1 }, { 0, 1 }, { 2, 1 }, { 1, 2 }, { 0, 2 } };
    EXPECT_EQ(effects.readCount(), 0);
    for (const auto &[index, read] : plays) {
        SCOPED_TRACE(index);
        effects.play(index);
        EXPECT_EQ(effects.readCount(), read);
    }
    EXPECT_TRUE(spinUntil([&] { return effects.settled(); }));
}

} // namespace
