/*
 * Maps each sound to its asset file and leaves playback to one SoundEffects object, which play
 * creates from all the files on first use.
 */
#include "features/assistant/application/SoundPlayer.h"

#include "core/platform/AssetPaths.h"
#include "core/platform/SoundEffects.h"

namespace kivo {

DesktopSoundPlayer::DesktopSoundPlayer() = default;
DesktopSoundPlayer::~DesktopSoundPlayer() = default;

QString DesktopSoundPlayer::pathOf(KivoSound sound)
{
    return AssetPaths::resolve(QStringLiteral("assets/sounds/") + fileName(sound));
}

bool DesktopSoundPlayer::settled() const
{
    return !m_effects || m_effects->settled();
}

void DesktopSoundPlayer::play(KivoSound sound)
{
    if (!m_effects) {
        QStringList files;
        // The order matters: play passes int(sound) as the position in this list, so allKivoSounds
        // must follow the enum's values.
        for (KivoSound s : allKivoSounds)
            files << pathOf(s);
        m_effects = std::make_unique<SoundEffects>(files);
    }
    m_effects->play(int(sound));
}

const Provider<std::shared_ptr<SoundPlayer>> soundPlayerProvider(
    Keep::Kept, "soundPlayerProvider", [](Ref &) { return std::make_shared<DesktopSoundPlayer>(); });

} // namespace kivo
