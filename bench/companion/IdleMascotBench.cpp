// bench_companion_idle [--seconds N] [--limit PERCENT] [--xserver PID]: shows the floating mascot
// in a window left alone and measures the process's CPU time over N seconds (10 by default): a
// KivoMascot floating upright, one leaning as on the sign-in island, then MascotActors playing the
// looping faces (the desktop home's in the afternoon and at night among them). Prints the share of
// one core each used, with the X server's (--xserver) counted in, and exits 1 when one of them is
// over the limit (5 % by default; bench/companion/run passes 0.5; a looping face has a limit of its
// own, 1.3 %, what it cost when set plus 20 %), or when one paints more frames a second than its
// limit (what it paints now plus 20 %). Runs on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise (bench/companion/run: Xvfb with QT_QPA_PLATFORM=xcb).

#include "core/theme/AppTheme.h"
#include "features/companion/presentation/KivoMascot.h"
#include "features/companion/presentation/MascotActor.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTimer>
#include <QVBoxLayout>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>

#include <unistd.h>

using namespace kivo;

namespace {

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// User and system time of another process, from /proc (0 when it cannot be read).
double cpuSecondsOf(long pid)
{
    if (pid <= 0)
        return 0;
    FILE *f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!f)
        return 0;
    char buffer[1024] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    const std::string stat(buffer, n);
    // Fields after the command's closing parenthesis; utime and stime are the 14th and 15th.
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15)
            stime = std::stoull(field);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

struct Scene
{
    const char *name;
    std::function<KivoMascot *(QWidget *window)> build;
    // A looping face moves all the time, by whole pixels: its own limit (percent) is what it cost
    // once snapped to them plus 20 %, over the goal of --limit that the still scenes keep.
    double loopLimit = 0;
    // Frames painted a second: whole-pixel steps of its motion, which the machine's load does not
    // change (measured plus 20 %).
    double frameLimit = 0;
};

// A scene of a MascotActor playing its face's motion.
std::function<KivoMascot *(QWidget *)> actor(MascotExpression face, double size)
{
    return [face, size](QWidget *w) {
        auto *a = new MascotActor(face, size, w);
        w->layout()->addWidget(a);
        return a->mascot();
    };
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({ QStringLiteral("seconds"), QStringLiteral("How long each scene is left alone."),
        QStringLiteral("N"), QStringLiteral("10") });
    parser.addOption({ QStringLiteral("limit"), QStringLiteral("Highest share of one core, in percent."),
        QStringLiteral("PERCENT"), QStringLiteral("5") });
    parser.addOption({ QStringLiteral("xserver"), QStringLiteral("Process id of the X server, counted in."),
        QStringLiteral("PID"), QStringLiteral("0") });
    parser.process(app);
    const long xserver = parser.value(QStringLiteral("xserver")).toLong();
    const int seconds = parser.value(QStringLiteral("seconds")).toInt();
    const double limit = parser.value(QStringLiteral("limit")).toDouble();

    const Scene scenes[] = {
        { "KivoMascot(120, happy) floating",
            [](QWidget *w) {
                auto *m = new KivoMascot(120, MascotExpression::happy, 0, w);
                w->layout()->addWidget(m);
                return m;
            },
            0, 2.4 },
        { "KivoMascot(240, coffee) floating",
            [](QWidget *w) {
                auto *m = new KivoMascot(240, MascotExpression::coffee, 0, w);
                w->layout()->addWidget(m);
                return m;
            },
            0, 6.0 },
        { "KivoMascot(124, attentive) leaning, floating",
            [](QWidget *w) {
                auto *m = new KivoMascot(124, MascotExpression::attentive, 0.6, w);
                w->layout()->addWidget(m);
                return m;
            },
            0, 2.3 },
        { "MascotActor(thinking, 120) looping its pulse", actor(MascotExpression::thinking, 120), 1.3, 8.0 },
        // The desktop home's, in the afternoon and at night.
        { "MascotActor(working, 190) looping its pulse", actor(MascotExpression::working, 190), 1.3, 11.4 },
        { "MascotActor(night, 190) looping its breath", actor(MascotExpression::night, 190), 1.3, 10.4 },
    };

    bool ok = true;
    for (const Scene &scene : scenes) {
        // A frameless, translucent window like the floating assistant's.
        QWidget window(nullptr, Qt::FramelessWindowHint | Qt::Tool);
        window.setAttribute(Qt::WA_TranslucentBackground);
        AppTheme::light().applyTo(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(20, 20, 20, 20);
        KivoMascot *mascot = scene.build(&window);
        window.show();
        // Let the first frames and the picture loading pass before measuring.
        QElapsedTimer warm;
        warm.start();
        while (warm.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);

        const int paintsBefore = mascot->paintCount();
        const double cpuBefore = cpuSeconds();
        const double xBefore = cpuSecondsOf(xserver);
        QElapsedTimer wall;
        wall.start();
        QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
        QApplication::exec();
        const double cpu = cpuSeconds() - cpuBefore;
        const double x = cpuSecondsOf(xserver) - xBefore;
        const double elapsed = double(wall.nsecsElapsed()) / 1e9;
        const double share = 100.0 * (cpu + x) / elapsed;
        const int frames = mascot->paintCount() - paintsBefore;
        const double rate = double(frames) / elapsed;
        std::printf("%-46s %5.2f %% of one core (%.3f s CPU + %.3f s X server in %.1f s, %d frames painted: %.1f a second, "
                    "limit %.1f)\n",
            scene.name, share, cpu, x, elapsed, frames, rate, scene.frameLimit);
        ok = ok && share <= std::max(limit, scene.loopLimit) && rate <= scene.frameLimit;
    }
    return ok ? 0 : 1;
}
