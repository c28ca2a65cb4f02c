#pragma once

#include "features/assistant/domain/KivoSound.h"

namespace kivo {

// The assistant's four persisted preferences.
struct SoundPreferences
{
    bool soundsEnabled = true;
    bool launchOffered = false;
    bool muted = false;
    KivoSoundSet silenced;

    // What every failed read gives.
    static const SoundPreferences defaults;

    bool operator==(const SoundPreferences &) const = default;
};

} // namespace kivo
