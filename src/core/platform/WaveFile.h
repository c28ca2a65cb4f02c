#pragma once

#include <QByteArray>

#include <optional>

namespace kivo {

// The samples of a WAV file and how to play them: little-endian PCM of 8 (unsigned), 16 or 32 bits,
// or 32-bit float, channels interleaved (what the toolkit's own reader takes).
struct WaveSound
{
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    bool floating = false;
    QByteArray samples;

    int bytesPerFrame() const { return channels * bitsPerSample / 8; }
};

// The sound of a RIFF WAVE file's bytes, or nothing when they are not one of the formats above.
// Chunks other than "fmt " and "data" are passed over; a "data" chunk longer than the file keeps
// the whole frames there are.
std::optional<WaveSound> readWave(const QByteArray &file);

} // namespace kivo
