/*
 * Finds the samples of a RIFF WAVE file by walking its chunks from byte 12, right after the
 * header. The format chunk has to come before the data chunk, because the data is checked and cut
 * with the format's fields. The first data chunk ends the walk.
 */
#include "core/platform/WaveFile.h"

#include <QtEndian>

#include <algorithm>

namespace kivo {

namespace {

quint16 le16(const char *p)
{
    return qFromLittleEndian<quint16>(p);
}

quint32 le32(const char *p)
{
    return qFromLittleEndian<quint32>(p);
}

constexpr quint16 pcmTag = 1;
constexpr quint16 floatTag = 3;
constexpr quint16 extensibleTag = 0xFFFE;

} // namespace

std::optional<WaveSound> readWave(const QByteArray &file)
{
    const char *d = file.constData();
    const qsizetype size = file.size();
    if (size < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE")
        return std::nullopt;
    WaveSound sound;
    std::optional<quint16> tag;
    qsizetype at = 12;
    // A chunk header is 8 bytes, so a shorter tail ends the walk.
    while (at + 8 <= size) {
        const QByteArray id = file.mid(at, 4);
        const qsizetype length = le32(d + at + 4);
        const qsizetype body = at + 8;
        if (id == "fmt ") {
            if (length < 16 || body + 16 > size)
                return std::nullopt;
            tag = le16(d + body);
            sound.channels = le16(d + body + 2);
            sound.sampleRate = int(le32(d + body + 4));
            sound.bitsPerSample = le16(d + body + 14);
            // The extensible form names its format in the first two bytes of its sub-format.
            if (*tag == extensibleTag && length >= 40 && body + 26 <= size)
                tag = le16(d + body + 24);
        } else if (id == "data") {
            if (!tag)
                return std::nullopt;
            const bool integer = *tag == pcmTag
                && (sound.bitsPerSample == 8 || sound.bitsPerSample == 16 || sound.bitsPerSample == 32);
            sound.floating = *tag == floatTag && sound.bitsPerSample == 32;
            if ((!integer && !sound.floating) || sound.channels < 1 || sound.sampleRate < 1)
                return std::nullopt;
            const qsizetype frame = sound.bytesPerFrame();
            // Both channels and bits were checked above, so a frame is at least one byte. With
            // 16-bit stereo a frame is 4 bytes: if 10 bytes are there, 10 % 4 = 2 are cut and 8
            // remain.
            const qsizetype there = std::min(length, size - body);
            sound.samples = file.mid(body, there - there % frame);
            return sound;
        }
        // Chunks are padded to an even length.
        at = body + length + (length & 1);
    }
    // No data chunk was met.
    return std::nullopt;
}

} // namespace kivo
