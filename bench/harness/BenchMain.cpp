#include "bench/harness/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>

namespace kivo::bench {

namespace {

// As the client does at start: without TZ, glibc checks /etc/localtime on every local-time
// conversion, which would measure the file system instead of the code.
void fixTimeZone()
{
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
}

int runAll(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace

int runWidgetBenchmarks(int argc, char **argv, const std::function<void()> &setup)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    fixTimeZone();
    QApplication app(argc, argv);
    if (setup)
        setup();
    return runAll(argc, argv);
}

int runCoreBenchmarks(int argc, char **argv, const std::function<bool()> &check)
{
    fixTimeZone();
    QCoreApplication app(argc, argv);
    if (check && !check())
        return 1;
    return runAll(argc, argv);
}

} // namespace kivo::bench
