#include "core/platform/PulseSoundOutput.h"

#include "core/platform/WaveFile.h"

#include <QCoreApplication>

#if defined(Q_OS_LINUX)
#include <dlfcn.h>

#include <algorithm>
#include <cstdint>

namespace kivo {

namespace {

// The few declarations of <pulse/simple.h> used, as the library's stable interface has them.
struct pa_simple;
struct PaSampleFormat
{
    int format;
    uint32_t rate;
    uint8_t channels;
};
struct pa_buffer_attr
{
    uint32_t maxlength, tlength, prebuf, minreq, fragsize;
};
constexpr int paStreamPlayback = 1;
constexpr int paSampleU8 = 0;
constexpr int paSampleS16LE = 3;
constexpr int paSampleFloat32LE = 5;
constexpr int paSampleS32LE = 7;
constexpr uint32_t paDefault = uint32_t(-1);

int sampleFormat(const WaveSound &sound)
{
    if (sound.floating)
        return paSampleFloat32LE;
    switch (sound.bitsPerSample) {
    case 8: return paSampleU8;
    case 16: return paSampleS16LE;
    default: return paSampleS32LE;
    }
}

} // namespace

struct PulseSoundOutput::Api
{
    pa_simple *(*open)(const char *, const char *, int, const char *, const char *, const PaSampleFormat *,
        const void *, const pa_buffer_attr *, int *);
    int (*write)(pa_simple *, const void *, size_t, int *);
    int (*drain)(pa_simple *, int *);
    int (*flush)(pa_simple *, int *);
    void (*close)(pa_simple *);
};

PulseSoundOutput::PulseSoundOutput(QByteArray library)
    : m_library(std::move(library)), m_name(QCoreApplication::applicationName().toUtf8())
{
    if (m_name.isEmpty())
        m_name = "kivo";
}

const PulseSoundOutput::Api *PulseSoundOutput::api()
{
    std::call_once(m_opened, [this] {
        // Never closed: the library cannot be unloaded once it has run.
        void *lib = dlopen(m_library.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return;
        static Api found;
        Api a;
        a.open = reinterpret_cast<decltype(a.open)>(dlsym(lib, "pa_simple_new"));
        a.write = reinterpret_cast<decltype(a.write)>(dlsym(lib, "pa_simple_write"));
        a.drain = reinterpret_cast<decltype(a.drain)>(dlsym(lib, "pa_simple_drain"));
        a.flush = reinterpret_cast<decltype(a.flush)>(dlsym(lib, "pa_simple_flush"));
        a.close = reinterpret_cast<decltype(a.close)>(dlsym(lib, "pa_simple_free"));
        if (a.open && a.write && a.drain && a.flush && a.close) {
            found = a;
            m_api = &found;
        }
    });
    return m_api;
}

void PulseSoundOutput::play(const WaveSound &sound, const std::atomic<bool> &stop)
{
    const Api *a = api();
    if (!a || sound.samples.isEmpty() || stop)
        return;
    const PaSampleFormat format { sampleFormat(sound), uint32_t(sound.sampleRate), uint8_t(sound.channels) };
    // A short buffer so that a sound told to stop goes quiet within a tenth of a second.
    const size_t second = size_t(sound.sampleRate) * size_t(sound.bytesPerFrame());
    const size_t chunk = std::max<size_t>(second / 20 / sound.bytesPerFrame() * sound.bytesPerFrame(), 1);
    const pa_buffer_attr attr { paDefault, uint32_t(chunk * 4), paDefault, paDefault, paDefault };
    int error = 0;
    pa_simple *s = a->open(nullptr, m_name.constData(), paStreamPlayback, nullptr, "sonido",
        &format, nullptr, &attr, &error);
    if (!s)
        return;
    const char *data = sound.samples.constData();
    const size_t size = size_t(sound.samples.size());
    bool failed = false;
    for (size_t at = 0; at < size && !stop && !failed; at += chunk)
        failed = a->write(s, data + at, std::min(chunk, size - at), &error) < 0;
    if (stop || failed)
        a->flush(s, &error);
    else
        a->drain(s, &error);
    a->close(s);
}

} // namespace kivo
#endif
