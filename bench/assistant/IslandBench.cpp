// The island greeting's whole run (4840 ms on the manual clock, stepped frame by frame with every
// paint done) against a bare TimedAnimation repainting a plain rounded rectangle of the card's size
// for the same time: bench/ratio bench_island BM_GreetingRun BM_BareRoundedRect 2. BM_RestingIslands
// leaves a notice card (hovered, so it stays) and the panel at rest for 5 s and counts their paints.
#include "core/async/ManualScheduler.h"
#include "core/motion/TimedAnimation.h"
#include "core/platform/LaunchService.h"
#include "core/platform/PresenceProbe.h"
#include "features/assistant/application/AssistantController.h"
#include "features/assistant/application/AssistantWindow.h"
#include "features/assistant/application/SoundPlayer.h"
#include "features/assistant/data/MemoryPreferencesStore.h"
#include "features/assistant/presentation/IslandGreeting.h"
#include "features/assistant/presentation/IslandNotice.h"
#include "features/assistant/presentation/IslandPanel.h"
#include "features/auth/application/FreshSignIn.h"
#include "features/companion/presentation/KivoMascot.h"
#include "features/messages/application/ThreadController.h"
#include "features/messages/domain/Conversation.h"
#include "features/session/data/MemoryTokenStore.h"
#include "features/session/data/TokenStoreProvider.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>

using namespace kivo;
using namespace std::chrono_literals;

namespace {

// Drives three scenes by hand on a manual clock: each frame advances the clock by one step and
// then lets settle() deliver the events and paints it caused. The first two benchmarks play a run
// of the same length, one with the real greeting and one with PlainCard, and their times are
// compared. The third lets its cards come to rest, takes the paint counts, goes on stepping and
// reports the differences as counters. In each benchmark the scheduler is replaced before any
// widget is made, so the frames do not wait for real time.
constexpr auto run = 4840ms;
constexpr auto step = 16ms;

// Lets every queued paint happen, as the window system's frames would.
void settle()
{
    // The second call delivers what was posted while the first one was running, so a repaint asked
    // for in this frame is not left for the next.
    QApplication::processEvents();
    QApplication::sendPostedEvents();
}

// The baseline: a plain rounded rectangle of the card's size, repainted on every frame.
class PlainCard : public QWidget
{
public:
    explicit PlainCard(QWidget *parent) : QWidget(parent), m_time(this)
    {
        m_time.setDuration(run);
        // update() only queues a repaint, and several calls before the next event pass merge into
        // one paint.
        connect(&m_time, &TimedAnimation::valueChanged, this, [this] { update(); });
    }
    void start() { m_time.start(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // Sits 8 px from the right and bottom edges. In the 440 x 132 window its corner is at 440
        // - 8 - 396 = 36 and 132 - 8 - 96 = 28.
        path.addRoundedRect(QRectF(width() - 8 - 396, height() - 8 - 96, 396, 96), 32, 32);
        p.fillPath(path, QColor::fromRgba(0xFF09090E));
    }

private:
    TimedAnimation m_time;
};

void BM_GreetingRun(benchmark::State &state)
{
    ManualScheduler clock;
    // Declared after the clock, so it is undone before the clock is destroyed.
    ScopedScheduler scoped(clock);
    int done = 0;
    for (auto _ : state) {
        QWidget window;
        window.resize(440, 132);
        // The clock runs on from round to round, so each greeting receives the current time as its
        // start. The window owns the greeting and deletes it at the end of the round.
        auto *greeting = new IslandGreeting(QStringLiteral("Ana María López"), clock.now(), [&] { ++done; }, &window);
        greeting->setGeometry(0, 0, 440, 132);
        window.show();
        // The window is shown and painted once before the clock moves.
        settle();
        // Takes 303 steps, with t from 0 to 4832, and so moves the clock by 303 * 16 = 4848 ms,
        // just past the 4840 ms of the run. The loop of the baseline must keep the same bounds for
        // the two times to compare.
        for (auto t = 0ms; t <= run; t += step) {
            clock.advance(step);
            settle();
        }
        benchmark::DoNotOptimize(greeting->paintCount());
    }
    // The callback must have come exactly once per round: a greeting that did not finish, or that
    // reported twice, makes the counts differ.
    if (done != int(state.iterations()))
        state.SkipWithError("the greeting did not end");
}

void BM_BareRoundedRect(benchmark::State &state)
{
    ManualScheduler clock;
    ScopedScheduler scoped(clock);
    for (auto _ : state) {
        QWidget window;
        window.resize(440, 132);
        auto *card = new PlainCard(&window);
        card->setGeometry(0, 0, 440, 132);
        window.show();
        settle();
        // Started only after the first paint, so showing the window does not use up part of the
        // animation.
        card->start();
        for (auto t = 0ms; t <= run; t += step) {
            clock.advance(step);
            settle();
        }
    }
}

class SilentPlayer final : public SoundPlayer
{
public:
    void play(KivoSound) override { }
};
class IdleProbe final : public PresenceProbe
{
public:
    bool isBusy() override { return false; }
};
class StillLaunch final : public LaunchService
{
public:
    bool isEnabled() override { return false; }
    bool setEnabled(bool) override { return true; }
};

// Reports paint counts next to the time and does not fail on them. The time also covers building
// the container and both windows, so the counters are the figures to read for a card at rest.
void BM_RestingIslands(benchmark::State &state)
{
    ManualScheduler clock;
    ScopedScheduler scoped(clock);
    int noticePaints = 0;
    int panelPaints = 0;
    int mascotPaints = 0;
    for (auto _ : state) {
        ProviderContainer container({
            overrideWithValue(tokenStoreProvider, std::shared_ptr<TokenStore>(std::make_shared<MemoryTokenStore>())),
            overrideWithValue(preferencesStoreProvider,
                std::shared_ptr<PreferencesStore>(std::make_shared<MemoryPreferencesStore>())),
            overrideWithValue(freshSignInProvider, std::make_shared<FreshSignIn>()),
            overrideWithValue(presenceProbeProvider, std::shared_ptr<PresenceProbe>(std::make_shared<IdleProbe>())),
            overrideWithValue(soundPlayerProvider, std::shared_ptr<SoundPlayer>(std::make_shared<SilentPlayer>())),
            overrideWithValue(launchServiceProvider, std::shared_ptr<LaunchService>(std::make_shared<StillLaunch>())),
            overrideWithValue(unreadMessagesProvider, qint64(2)),
            overrideWith(conversationsProvider,
                [](Ref) -> QCoro::Task<std::vector<Conversation>> {
                    // Two conversations with the same last message; only the person differs, which
                    // gives the messages tab rows to show without a request.
                    Conversation a;
                    a.personId = QStringLiteral("u-1");
                    a.displayName = QStringLiteral("Bruno Díaz");
                    a.lastMessage = QStringLiteral("¿Abrimos mañana a las ocho?");
                    Conversation b = a;
                    b.personId = QStringLiteral("u-2");
                    b.displayName = QStringLiteral("Carla Méndez");
                    co_return std::vector<Conversation> { a, b };
                }),
        });
        // The handle keeps the assistant's state watched for the whole round, so the tab chosen on
        // the next line is still selected when the panel is built.
        auto keep = container.watch(assistantControllerProvider, [](const AssistantState &) { });
        container.notifier(assistantControllerProvider)->selectTab(AssistantTab::messages);
        QWidget noticeWindow;
        noticeWindow.resize(440, 132);
        auto *card = new IslandNotice(makeNotice(MascotEvent::task, QStringLiteral("Revisar el inventario")), [] { },
            [] { }, [] { }, [] { }, &noticeWindow);
        card->setGeometry(0, 0, 440, 132);
        noticeWindow.show();
        Account account;
        account.firstRelease = true;
        account.experience = QStringLiteral("business");
        account.permissions = { QStringLiteral("work.assigned") };
        account.sections = { QStringLiteral("home"), QStringLiteral("chat") };
        QWidget panelWindow;
        panelWindow.resize(560, 640);
        auto *panel = new IslandPanel(container, account, [] { }, [] { }, &panelWindow);
        panel->setGeometry(0, 0, 560, 640);
        panelWindow.show();
        settle();
        // The enter event is sent straight to the card, with a point at the centre of its island,
        // so the hover does not depend on a real pointer.
        const QPointF inside = card->islandRect().center();
        QEnterEvent enter(inside, inside, card->mapToGlobal(inside));
        QApplication::sendEvent(card, &enter);
        // 63 steps, 1008 ms, let the entrance play out first. Its paints would otherwise count as
        // paints at rest.
        for (auto t = 0ms; t < 1000ms; t += step) {
            clock.advance(step);
            settle();
        }
        const int noticeBefore = card->paintCount();
        const int panelBefore = panel->paintCount();
        int mascotsBefore = 0;
        for (KivoMascot *m : card->findChildren<KivoMascot *>())
            mascotsBefore += m->paintCount();
        // 313 steps, 5008 ms of clock time, in which the paints are counted.
        for (auto t = 0ms; t < 5000ms; t += step) {
            clock.advance(step);
            settle();
        }
        noticePaints += card->paintCount() - noticeBefore;
        panelPaints += panel->paintCount() - panelBefore;
        // Adds the totals after the rest, then takes off the totals from before it. Two mascots
        // going from 10 and 12 paints to 10 and 13 add 23 - 22 = 1. This needs the same mascots to
        // be in the card at both readings.
        for (KivoMascot *m : card->findChildren<KivoMascot *>())
            mascotPaints += m->paintCount();
        mascotPaints -= mascotsBefore;
    }
    // Per 5 s at rest.
    const auto each = benchmark::Counter::kAvgIterations;
    // The sums run over all rounds and the flag divides them by the number of rounds: 12 paints in
    // 4 rounds are shown as 3.
    state.counters["notice_paints"] = benchmark::Counter(noticePaints, each);
    state.counters["panel_paints"] = benchmark::Counter(panelPaints, each);
    state.counters["card_mascot_paints"] = benchmark::Counter(mascotPaints, each);
}

} // namespace

BENCHMARK(BM_GreetingRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareRoundedRect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestingIslands)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Set ahead of the QApplication, which reads it on construction; a platform chosen by the
    // caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
