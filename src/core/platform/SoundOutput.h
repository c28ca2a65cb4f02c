#pragma once

#include <atomic>
#include <memory>

namespace kivo {

struct WaveSound;

// Where a sound is heard. play() runs on a thread of its own and returns once the sound has been
// heard to its end, or soon after stop is set; when there is nothing to play it on it returns at
// once, silently.
class SoundOutput
{
public:
    virtual ~SoundOutput() = default;
    virtual void play(const WaveSound &sound, const std::atomic<bool> &stop) = 0;
};

// The desktop's sound server. Nothing of it is loaded until the first sound plays.
std::shared_ptr<SoundOutput> systemSoundOutput();

} // namespace kivo
