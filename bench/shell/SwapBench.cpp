// bench_shell_swap: the owner's HomeScreen shown at 1200 × 800 in the desktop shell (with the home
// screens installed, as in the client, and the greeting after sign-in gone), then the window
// narrowed to 600 × 800, timed from the resize until the phone shell's first frame is painted and
// flushed; beside an empty 1200 × 800 window shown until its first frame. Run under a real X
// server (xvfb-run, QT_QPA_PLATFORM=xcb); bench/shell/check-swap compares the medians.

#include "FrameClock.h"
#include "ShellBenchWorld.h"

#include "app/ItemCounts.h"
#include "app/ItemReloads.h"
#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/theme/AppTheme.h"
#include "features/assistant/application/AssistantController.h"
#include "features/home/presentation/HomeScreen.h"
#include "features/home/presentation/HomeScreens.h"
#include "features/messages/application/ThreadController.h"
#include "features/session/application/ClientKind.h"
#include "features/session/data/MemoryTokenStore.h"
#include "features/session/data/TokenStoreProvider.h"
#include "features/shell/presentation/MobileShell.h"
#include "features/tasks/application/TasksController.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QVBoxLayout>

#include <memory>

using namespace kivo;

namespace {

using bench::container;
using bench::FrameClock;
using bench::owner;

void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// An empty window shown until its first frame, in seconds.
double emptyFirstPaint()
{
    auto window = std::make_unique<FrameClock>();
    window->start();
    AppTheme::light().applyTo(window.get());
    window->resize(1200, 800);
    window->show();
    const double seconds = window->wait();
    window.reset();
    QCoreApplication::processEvents();
    return seconds;
}

// The owner's desktop shell shown and painted, then the window narrowed: seconds from the resize
// until the end of the phone shell's first frame.
double swapToPhone()
{
    auto c = container();
    auto window = std::make_unique<FrameClock>();
    AppTheme::light().applyTo(window.get());
    window->resize(1200, 800);
    c->attachTo(window.get());
    auto *l = new QVBoxLayout(window.get());
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new HomeScreen(*c, owner()));
    window->start();
    window->show();
    window->wait();
    // The assistant's greeting after sign-in comes and goes on its own, long before anyone narrows
    // the window: it is sent away, as are the failed loads and the first entrance frames, before the
    // measured step.
    c->notifier(assistantControllerProvider)->welcomeFinished();
    settle(600);
    window->start([](const QWidget *w) {
        for (const QWidget *p = w; p; p = p->parentWidget()) {
            if (qobject_cast<const MobileShell *>(p))
                return true;
        }
        return false;
    });
    window->resize(600, 800);
    const double seconds = window->wait();

    window.reset();
    QCoreApplication::processEvents();
    return seconds;
}

void BM_EmptyWindowFirstPaint(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(emptyFirstPaint());
}

void BM_PhoneSwapFirstFrame(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(swapToPhone());
}

BENCHMARK(BM_EmptyWindowFirstPaint)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhoneSwapFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The rail\'s badges and the pulls, as the client installs them at start-up.
    installItemCounts();
    installItemReloads();
    // The home tab shows the compact overview, as in the client.
    installHomeScreens();
    // One warm-up of each, so neither pays for loading fonts and pictures.
    emptyFirstPaint();
    swapToPhone();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
