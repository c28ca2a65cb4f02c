#pragma once

#include "core/state/ProviderContainer.h"
#include "features/assistant/domain/KivoSound.h"

#include <memory>

namespace kivo {

class SoundEffects;

// Plays one of the assistant's sounds and returns at once; a new sound replaces one still playing.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    virtual void play(KivoSound sound) = 0;
};

// The six WAV files under "sounds" in the asset folder, loaded once on the first sound.
class DesktopSoundPlayer final : public SoundPlayer
{
public:
    DesktopSoundPlayer();
    ~DesktopSoundPlayer() override;
    void play(KivoSound sound) override;

    // The file of a sound.
    static QString pathOf(KivoSound sound);
    // No sound file is still being read.
    bool settled() const;

private:
    std::unique_ptr<SoundEffects> m_effects;
};

// Kept for the run.
extern const Provider<std::shared_ptr<SoundPlayer>> soundPlayerProvider;

} // namespace kivo
