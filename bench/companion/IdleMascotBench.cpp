// bench_companion_idle [--seconds N] [--limit PERCENT]: shows the floating mascot in a window left
// alone and measures the process's CPU time over N seconds (10 by default), first a KivoMascot
// floating, then a MascotActor playing a looping face. Prints the share of one core each used and
// exits 1 when one is over the limit (5 % by default). Runs on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise (xvfb-run with QT_QPA_PLATFORM=xcb for a real window).

#include "core/theme/AppTheme.h"
#include "features/companion/presentation/KivoMascot.h"
#include "features/companion/presentation/MascotActor.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTimer>
#include <QVBoxLayout>

#include <sys/resource.h>

#include <cstdio>
#include <functional>

using namespace kivo;

namespace {

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Scene
{
    const char *name;
    std::function<KivoMascot *(QWidget *window)> build;
};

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
    parser.process(app);
    const int seconds = parser.value(QStringLiteral("seconds")).toInt();
    const double limit = parser.value(QStringLiteral("limit")).toDouble();

    const Scene scenes[] = {
        { "KivoMascot(120, happy) floating",
            [](QWidget *w) {
                auto *m = new KivoMascot(120, MascotExpression::happy, 0, w);
                w->layout()->addWidget(m);
                return m;
            } },
        { "KivoMascot(240, coffee) floating",
            [](QWidget *w) {
                auto *m = new KivoMascot(240, MascotExpression::coffee, 0, w);
                w->layout()->addWidget(m);
                return m;
            } },
        { "MascotActor(thinking, 120) looping its pulse",
            [](QWidget *w) {
                auto *a = new MascotActor(MascotExpression::thinking, 120, w);
                w->layout()->addWidget(a);
                return a->mascot();
            } },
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
        QElapsedTimer wall;
        wall.start();
        QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
        QApplication::exec();
        const double cpu = cpuSeconds() - cpuBefore;
        const double elapsed = double(wall.nsecsElapsed()) / 1e9;
        const double share = 100.0 * cpu / elapsed;
        std::printf("%-46s %5.2f %% of one core (%.3f s CPU in %.1f s, %d frames painted)\n", scene.name,
            share, cpu, elapsed, mascot->paintCount() - paintsBefore);
        ok = ok && share <= limit;
    }
    return ok ? 0 : 1;
}
