#pragma once

#include "core/platform/SoundOutput.h"

#include <QByteArray>

#include <mutex>

namespace kivo {

// Plays through the PulseAudio protocol (PulseAudio or PipeWire), with the library opened on the
// first sound: a client that never sounds maps none of it. Without the library or a server the
// sound is not heard and nothing else happens.
class PulseSoundOutput final : public SoundOutput
{
public:
    explicit PulseSoundOutput(QByteArray library = "libpulse-simple.so.0");
    void play(const WaveSound &sound, const std::atomic<bool> &stop) override;

    struct Api;

private:
    const Api *api();

    QByteArray m_library;
    QByteArray m_name;
    std::once_flag m_opened;
    const Api *m_api = nullptr;
};

} // namespace kivo
