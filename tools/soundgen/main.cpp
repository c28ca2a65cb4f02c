// soundgen --out DIR: synthesises the assistant's six chimes as DIR/sounds/<name>.wav (16-bit mono
// PCM, 44.1 kHz) and draws the tray icon from the logo mark as DIR/tray/tray.png (64 × 64).

#include "core/widgets/KivoLogoMark.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Both render() and the WAV header use this, so the samples and the declared playback speed stay
// in step when it changes.
constexpr int rate = 44100;

// One struck note: a fundamental with two soft bell partials, a short attack and an exponential
// decay.
struct Note
{
    double at; // seconds from the start
    double hz;
    double length; // seconds
    double gain = 0.5;
    // The level falls as exp(-decay × t): at 6, a note half a second in is down to about 5 %.
    double decay = 6.0; // per second
};

// Mixes the notes into one buffer by adding them, so overlapping notes ring together. The buffer
// runs to the latest note end plus 20 ms of silence. Sums may pass 1.0 here, since wav() rescales
// them.
std::vector<double> render(const std::vector<Note> &notes)
{
    double end = 0;
    for (const Note &n : notes)
        end = std::max(end, n.at + n.length);
    std::vector<double> out(size_t(std::ceil((end + 0.02) * rate)), 0.0);
    for (const Note &n : notes) {
        const size_t start = size_t(n.at * rate);
        const size_t count = size_t(n.length * rate);
        for (size_t i = 0; i < count && start + i < out.size(); ++i) {
            const double t = double(i) / rate;
            // Rising from zero over 4 ms, about 176 samples, avoids a click at the start.
            const double attack = std::min(1.0, t / 0.004);
            // The exponential never reaches zero by itself, so the last 30 ms are also faded
            // linearly to avoid a click where the note is cut.
            const double release = std::min(1.0, (n.length - t) / 0.03);
            const double env = attack * std::exp(-n.decay * t) * std::max(0.0, release);
            const double w = 2 * M_PI * n.hz * t;
            // The octave partial fades faster than the fundamental; the third sits slightly off 3
            // × so that it shimmers. Dividing by 1.5, the sum 1 + 0.35 + 0.15, keeps v within ±1
            // before gain.
            const double v = std::sin(w) + 0.35 * std::sin(2.0 * w) * std::exp(-3 * t) + 0.15 * std::sin(3.01 * w);
            out[start + i] += n.gain * env * v / 1.5;
        }
    }
    return out;
}

// Scales the loudest sample to 0.8 of full range, about ±26214, so nothing overflows 16 bits. A
// note's gain therefore sets its balance within one sound, not the loudness of the file. Silence
// gets scale 0 instead of a division by zero.
QByteArray wav(const std::vector<double> &samples)
{
    double peak = 0;
    for (double s : samples)
        peak = std::max(peak, std::abs(s));
    const double scale = peak > 0 ? 0.8 / peak : 0;
    QByteArray data;
    data.reserve(int(samples.size() * 2));
    for (double s : samples) {
        const qint16 v = qint16(std::lround(s * scale * 32767));
        data.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
    }
    // WAV numbers are little-endian; shifting the bytes out gives that order on any host.
    const auto u32 = [](QByteArray &b, quint32 v) {
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 0xff));
    };
    const auto u16 = [](QByteArray &b, quint16 v) { b.append(char(v & 0xff)).append(char(v >> 8)); };
    QByteArray out("RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36.
    u32(out, quint32(36 + data.size()));
    out.append("WAVEfmt ");
    u32(out, 16);
    u16(out, 1); // PCM
    u16(out, 1); // mono
    u32(out, rate);
    // Bytes per second, then bytes per sample frame, then bits per sample: all three follow from
    // mono 16-bit and must change together.
    u32(out, rate * 2);
    u16(out, 2);
    u16(out, 16);
    out.append("data");
    u32(out, quint32(data.size()));
    return out + data;
}

double note(int semitonesFromA4)
{
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// A short write counts as a failure too. The folder must already exist.
bool write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "soundgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({ QStringLiteral("out"), QStringLiteral("The asset folder."), QStringLiteral("DIR") });
    parser.process(app);
    const QString out = parser.value(QStringLiteral("out"));
    if (out.isEmpty()) {
        std::fprintf(stderr, "soundgen: --out DIR is required\n");
        return 2;
    }
    const double C5 = note(3), E5 = note(7), G5 = note(10), A5 = note(12), B5 = note(14), C6 = note(15),
                 D6 = note(17), E6 = note(19), F5 = note(8);
    // Each note reads start, pitch, length, then optional gain and decay. In the first sound the
    // last note ends at 0.20 + 0.7 s, so the file lasts about 0.92 s.
    const std::vector<std::pair<const char *, std::vector<Note>>> sounds {
        { "saludo.wav", { { 0.00, C5, 0.5 }, { 0.10, E5, 0.5 }, { 0.20, G5, 0.7, 0.5, 4 } } },
        { "tarea.wav", { { 0.00, G5, 0.35 }, { 0.12, C6, 0.55, 0.5, 5 } } },
        { "reunion.wav", { { 0.00, E6, 0.6, 0.45, 4 }, { 0.18, C6, 0.6, 0.45, 4 }, { 0.36, G5, 0.9, 0.5, 3 } } },
        { "mensaje.wav", { { 0.00, A5, 0.18, 0.5, 12 }, { 0.14, D6, 0.35, 0.5, 9 } } },
        { "completado.wav",
            { { 0.00, C5, 0.3, 0.4 }, { 0.07, E5, 0.3, 0.4 }, { 0.14, G5, 0.3, 0.4 }, { 0.21, C6, 0.7, 0.5, 4 } } },
        { "urgente.wav",
            { { 0.00, B5, 0.16, 0.6, 8 }, { 0.18, F5, 0.16, 0.6, 8 }, { 0.36, B5, 0.16, 0.6, 8 },
                { 0.54, F5, 0.3, 0.6, 6 } } },
    };
    if (!QDir().mkpath(out + QStringLiteral("/sounds")) || !QDir().mkpath(out + QStringLiteral("/tray")))
        return 1;
    for (const auto &[file, notes] : sounds)
        if (!write(out + QStringLiteral("/sounds/") + QLatin1String(file), wav(render(notes))))
            return 1;

    QImage icon(64, 64, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before painting.
    icon.fill(Qt::transparent);
    {
        // The inner block ends the painter before the icon is saved.
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        kivo::KivoLogoMark::paint(p, QRectF(2, 2, 60, 60));
    }
    if (!icon.save(out + QStringLiteral("/tray/tray.png")))
        return 1;
    std::printf("soundgen: six sounds and the tray icon in %s\n", qPrintable(out));
    return 0;
}
