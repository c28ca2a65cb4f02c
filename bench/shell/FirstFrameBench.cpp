// bench_shell_first_frame: the owner's HomeScreen built in a shown 1200 × 800 window until its first
// painted frame, beside an empty window of the same size shown until its first paint. Run under a
// real X server (xvfb-run, QT_QPA_PLATFORM=xcb); bench/shell/check compares the medians.

#include "FrameClock.h"
#include "ShellBenchWorld.h"

#include "app/ItemCounts.h"
#include "app/ItemReloads.h"
#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/theme/AppTheme.h"
#include "features/home/presentation/HomeScreen.h"
#include "features/meetings/application/MeetingsController.h"
#include "features/messages/application/ThreadController.h"
#include "features/session/application/ClientKind.h"
#include "features/session/data/MemoryTokenStore.h"
#include "features/session/data/TokenStoreProvider.h"
#include "features/tasks/application/TasksController.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QNetworkAccessManager>
#include <QVBoxLayout>

#include <memory>

using namespace kivo;

namespace {

using bench::container;
using bench::FrameClock;
using bench::owner;

// Shows a window (with a HomeScreen when asked) and returns the seconds until its first frame.
double firstFrame(bool home)
{
    auto c = container();
    auto window = std::make_unique<FrameClock>();
    window->start();
    AppTheme::light().applyTo(window.get());
    window->resize(1200, 800);
    if (home) {
        c->attachTo(window.get());
        auto *l = new QVBoxLayout(window.get());
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new HomeScreen(*c, owner()));
    }
    window->show();
    const double seconds = window->wait();
    window.reset();
    QCoreApplication::processEvents();
    return seconds;
}

void BM_EmptyWindowFirstPaint(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(firstFrame(false));
}

void BM_HomeScreenFirstFrame(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(firstFrame(true));
}

BENCHMARK(BM_EmptyWindowFirstPaint)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HomeScreenFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The rail\'s badges and the pulls, as the client installs them at start-up.
    installItemCounts();
    installItemReloads();
    // One warm-up of each, so neither pays for loading fonts and pictures.
    firstFrame(false);
    firstFrame(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
