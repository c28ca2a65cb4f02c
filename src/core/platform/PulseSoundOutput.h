#pragma once

#include "core/platform/SoundOutput.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>

namespace kivo {

// Where a PulseAudio client would look for its server, as seen from here.
struct SoundServerSigns
{
    std::function<QByteArray(const char *)> env = [](const char *name) { return qgetenv(name); };
    QString configFolder = QStringLiteral("/etc/pulse");
    QString systemSocket = QStringLiteral("/run/pulse/native");
    QString daemon = QStringLiteral("/usr/bin/pulseaudio");
    bool root = false;
    // Whether the X display's root window names a server.
    std::function<bool()> displayNamesServer;
};

// Whether a server could answer a client: one is set or configured, its socket is there, or the
// client would start one itself. False only when nothing could hear a sound.
bool soundServerMayAnswer(const SoundServerSigns &signs);
// This process's own signs.
SoundServerSigns ownSoundServerSigns();

// Plays through the PulseAudio protocol (PulseAudio or PipeWire), with the library opened on the
// first sound that a server could hear: a client that never sounds, or has no server, maps none of it. Without the library or a server the
// sound is not heard and nothing else happens.
class PulseSoundOutput final : public SoundOutput
{
public:
    explicit PulseSoundOutput(QByteArray library = "libpulse-simple.so.0",
        std::function<SoundServerSigns()> signs = ownSoundServerSigns);
    void play(const WaveSound &sound, const std::atomic<bool> &stop) override;

    bool opened() const { return m_api != nullptr; }
    // Sounds a server took to the end.
    int heard() const { return m_heard; }

    struct Api;

private:
    const Api *api();

    QByteArray m_library;
    QByteArray m_name;
    std::function<SoundServerSigns()> m_signs;
    std::once_flag m_opened;
    std::atomic<int> m_heard = 0;
    const Api *m_api = nullptr;
};

} // namespace kivo
