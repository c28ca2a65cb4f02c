// The notifications page with 10,000 notices in the run following one more (the controller's notify
// and the repaint of the rows it marks), against building and painting a bare column of its 30
// two-line rows. bench/ratio bench_notice_page BM_FollowNotice
// BM_BareRowColumn 2
#include "FakeLaunchService.h"
#include "FakePresenceProbe.h"
#include "FakeSoundPlayer.h"

#include "core/state/ProviderContainer.h"
#include "features/assistant/application/AssistantController.h"
#include "features/assistant/data/MemoryPreferencesStore.h"
#include "features/assistant/presentation/NoticeSettingsScreen.h"
#include "features/auth/application/FreshSignIn.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

using namespace kivo;
using namespace kivo::test;

namespace {

// Both benchmarks size their windows from this, so the two figures they are compared by come from
// equal areas.
const QSize windowSize(1000, 1900);

// The same i gives the same notice: the event cycles through MascotEvent::all(), and the third
// argument is filled for multiples of 3 only, so 9999 carries it and 10000 does not. i becomes an
// array index and must not be negative.
NoticePtr noticeNumber(int i)
{
    return makeNotice(MascotEvent::all()[std::size_t(i % MascotEvent::count)],
        QStringLiteral("Aviso número %1: revisa la tarea del inventario antes del cierre").arg(i),
        i % 3 == 0 ? std::optional(QStringLiteral("Revisar inventario")) : std::nullopt);
}

void BM_FollowNotice(benchmark::State &state)
{
    // Declared before the window, so that it is destroyed after the page that was built on it.
    ProviderContainer container({
        overrideWithValue(preferencesStoreProvider,
            std::shared_ptr<PreferencesStore>(std::make_shared<MemoryPreferencesStore>(SoundPreferences::defaults))),
        overrideWithValue(freshSignInProvider, std::make_shared<FreshSignIn>()),
        overrideWithValue(presenceProbeProvider, std::shared_ptr<PresenceProbe>(std::make_shared<FakePresenceProbe>())),
        overrideWithValue(soundPlayerProvider, std::shared_ptr<SoundPlayer>(std::make_shared<FakeSoundPlayer>())),
        overrideWithValue(launchServiceProvider, std::shared_ptr<LaunchService>(std::make_shared<FakeLaunchService>())),
    });
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.resize(windowSize);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *page = new NoticeSettingsScreen(container, false);
    layout->addWidget(page);
    auto controller = container.notifier(assistantControllerProvider);
    // Muted: the notices only join the run's list, as the page's own switch does.
    controller->setMuted(true);
    // The run is filled before the window is shown and before the timed loop, so neither figure
    // includes these 10,000 calls.
    for (int i = 0; i < 10000; ++i)
        controller->notify(noticeNumber(i), KivoSound::task);
    window.show();
    // Delivers pending layout events first, then paints at once, which leaves the first paint out
    // of the timed loop.
    QCoreApplication::sendPostedEvents();
    window.repaint();
    // Carries on from the last filled number, 9999, so each timed notice has a text of its own.
    int next = 10000;
    for (auto _ : state) {
        controller->notify(noticeNumber(next++), KivoSound::task);
        // Without an event loop running, posted events wait for this call; it puts their handling
        // inside the timing and ahead of the paint.
        QCoreApplication::sendPostedEvents();
        // What the change marked for painting: the rows, over the card behind them.
        page->noticeRows()->repaint();
    }
    // Checked once, after the timed loop: a page with another number of rows reports an error.
    if (page->noticeRows()->count() != NoticeSettingsScreen::shownNotices)
        state.SkipWithError("the page does not show 30 notices");
}

void BM_BareRowColumn(benchmark::State &state)
{
    int next = 10000;
    for (auto _ : state) {
        // Made and destroyed within the pass, so the time covers building, painting and tearing
        // down.
        QWidget window;
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.resize(windowSize);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(24, 340, 24, 0);
        column->setSpacing(0);
        for (int i = 0; i < NoticeSettingsScreen::shownNotices; ++i) {
            // Newest first: the first pass shows 10000 down to 9971, the next 10001 down to 9972.
            const NoticePtr n = noticeNumber(next - i);
            auto *title = new QLabel(n->shownTitle());
            // A fixed format spares QLabel its test for rich text.
            title->setTextFormat(Qt::PlainText);
            auto *message = new QLabel(n->message);
            message->setTextFormat(Qt::PlainText);
            column->addWidget(title);
            column->addWidget(message);
        }
        // Takes up the height left over, so the rows are not spread down the window.
        column->addStretch();
        ++next;
        window.show();
        QCoreApplication::sendPostedEvents();
        window.repaint();
    }
}

BENCHMARK(BM_FollowNotice)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareRowColumn)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Must come before the QApplication, which loads the platform plugin as it is constructed; a
    // platform already chosen is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
