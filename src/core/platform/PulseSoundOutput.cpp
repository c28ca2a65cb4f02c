#include "core/platform/PulseSoundOutput.h"

#include "core/platform/WaveFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_LINUX)
#include <dlfcn.h>
#include <unistd.h>

#if defined(KIVO_HAVE_XCB)
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#endif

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

// Whether a client configuration file sets one of keys (a line "key = value"; ; and # comment).
bool configSets(const QString &path, std::initializer_list<QByteArrayView> keys)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        for (QByteArrayView key : keys)
            if (line.startsWith(key) && line.mid(key.size()).trimmed().startsWith('='))
                return true;
    }
    return false;
}

#if defined(KIVO_HAVE_XCB)
bool rootNamesServer(xcb_connection_t *c)
{
    const xcb_setup_t *setup = xcb_get_setup(c);
    if (!setup)
        return false;
    const xcb_screen_iterator_t screen = xcb_setup_roots_iterator(setup);
    if (!screen.rem)
        return false;
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, 12, "PULSE_SERVER"), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t name = atom->atom;
    free(atom);
    if (name == XCB_ATOM_NONE)
        return false;
    xcb_get_property_reply_t *p = xcb_get_property_reply(c,
        xcb_get_property(c, 0, screen.data->root, name, XCB_ATOM_STRING, 0, 256), nullptr);
    const bool named = p && xcb_get_property_value_length(p) > 0;
    free(p);
    return named;
}
#endif

// What a client reads from the X display when it has one: the server's name on the root window.
bool displayNamesServer()
{
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return false;
#if defined(KIVO_HAVE_XCB)
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 && x11->connection())
        return rootNamesServer(x11->connection());
    xcb_connection_t *own = xcb_connect(display.constData(), nullptr);
    const bool named = !xcb_connection_has_error(own) && rootNamesServer(own);
    xcb_disconnect(own);
    return named;
#else
    return true;
#endif
}

} // namespace

bool soundServerMayAnswer(const SoundServerSigns &signs)
{
    const auto env = [&](const char *name) { return signs.env ? signs.env(name) : QByteArray(); };
    // Places of its own: not followed here.
    if (!env("PULSE_SERVER").isEmpty() || !env("PULSE_CLIENTCONFIG").isEmpty() || !env("PULSE_RUNTIME_PATH").isEmpty())
        return true;
    const QString runtime = QString::fromLocal8Bit(env("XDG_RUNTIME_DIR"));
    if (runtime.isEmpty())
        return true;
    if (QFileInfo::exists(runtime + QStringLiteral("/pulse/native")) || QFileInfo::exists(signs.systemSocket))
        return true;
    const QString home = QString::fromLocal8Bit(env("HOME"));
    QString config = QString::fromLocal8Bit(env("XDG_CONFIG_HOME"));
    if (config.isEmpty())
        config = home + QStringLiteral("/.config");
    QStringList files { signs.configFolder + QStringLiteral("/client.conf"), config + QStringLiteral("/pulse/client.conf"),
        home + QStringLiteral("/.pulse/client.conf") };
    // Matched by hand: a name filter compiles a regular expression, whose library then stays mapped.
    QDirIterator drop(signs.configFolder + QStringLiteral("/client.conf.d"), QDir::Files);
    while (drop.hasNext()) {
        const QString file = drop.next();
        if (file.endsWith(QStringLiteral(".conf")))
            files << file;
    }
    bool ownDaemon = false;
    for (const QString &file : files) {
        if (configSets(file, { "default-server" }))
            return true;
        ownDaemon = ownDaemon || configSets(file, { "daemon-binary" });
    }
    // A client starts a server of its own where it may (never as root).
    if (!signs.root && (ownDaemon || QFileInfo::exists(signs.daemon)))
        return true;
    return signs.displayNamesServer && signs.displayNamesServer();
}

SoundServerSigns ownSoundServerSigns()
{
    SoundServerSigns signs;
    signs.root = getuid() == 0;
    signs.displayNamesServer = displayNamesServer;
    return signs;
}

struct PulseSoundOutput::Api
{
    pa_simple *(*open)(const char *, const char *, int, const char *, const char *, const PaSampleFormat *,
        const void *, const pa_buffer_attr *, int *);
    int (*write)(pa_simple *, const void *, size_t, int *);
    int (*drain)(pa_simple *, int *);
    int (*flush)(pa_simple *, int *);
    void (*close)(pa_simple *);
};

PulseSoundOutput::PulseSoundOutput(QByteArray library, std::function<SoundServerSigns()> signs)
    : m_library(std::move(library)), m_name(QCoreApplication::applicationName().toUtf8()), m_signs(std::move(signs))
{
    if (m_name.isEmpty())
        m_name = "kivo";
}

const PulseSoundOutput::Api *PulseSoundOutput::api()
{
    std::call_once(m_opened, [this] {
        // With no server to hear it the library, which stays mapped, is not opened at all.
        if (m_signs && !soundServerMayAnswer(m_signs()))
            return;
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
    else if (a->drain(s, &error) >= 0)
        ++m_heard;
    a->close(s);
}

} // namespace kivo
#endif
