#pragma once

#include "features/assistant/application/SoundPlayer.h"

#include <vector>

namespace kivo::test {

// Records every sound asked for.
class FakeSoundPlayer final : public SoundPlayer
{
public:
    void play(KivoSound sound) override { played.push_back(sound); }
    std::vector<KivoSound> played;
};

} // namespace kivo::test
