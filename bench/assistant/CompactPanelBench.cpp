// The compact panel opened on its tasks tab with 200 open tasks (built, laid out in its 430 × 620
// window and painted once), against a bare column of 200 labelled rows in a scroll area of the same
// window. bench/ratio bench_compact_panel BM_CompactPanel BM_BareRowColumn 2
#include "bench/harness/BenchMain.h"
#include "bench/harness/ListBench.h"
#include "core/motion/MotionSettings.h"
#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/platform/LaunchService.h"
#include "core/platform/PresenceProbe.h"
#include "core/state/ProviderContainer.h"
#include "features/assistant/application/AssistantController.h"
#include "features/assistant/application/SoundPlayer.h"
#include "features/assistant/data/MemoryPreferencesStore.h"
#include "features/assistant/presentation/CompactPanel.h"
#include "features/assistant/presentation/CompactPanelParts.h"
#include "features/auth/application/FreshSignIn.h"
#include "features/messages/application/ThreadController.h"
#include "features/reminders/data/RemindersApi.h"
#include "features/session/data/MemoryTokenStore.h"
#include "features/session/data/TokenStoreProvider.h"
#include "features/tasks/application/TasksController.h"

#include <benchmark/benchmark.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace kivo;
using namespace kivo::bench;

namespace {

// Times a real panel and a bare column of rows, both fed from the same static task list and shown
// in a window of the same size. The panel's round also builds its provider container, whose
// overrides hand over the tasks, the unread count and the reminders directly, and replace sound,
// presence and launch at login with classes that do nothing. Each round creates its window and
// lets it go at the end of the loop body, so in both benchmarks the teardown is part of the time.
const QSize windowSize(430, 620);
constexpr int taskCount = 200;

// Built on the first call and shared by reference afterwards, so both benchmarks show the same
// titles.
const std::vector<Task> &tasks()
{
    static const std::vector<Task> list = [] {
        const char *titles[] = { "Revisar el presupuesto del trimestre", "Llamar al proveedor de harina",
            "Preparar el inventario del almacén y dejar la lista de pedidos lista para el lunes",
            "Actualizar la carta de temporada", "Enviar las facturas pendientes" };
        std::vector<Task> out;
        const QDateTime base(QDate(2026, 3, 2), QTime(9, 0));
        // The remainders mix the cases a row can show. Task 7 gets the third title, which is the
        // long one, priority 1 and the pending status; it is due (7 % 97) - 30 = -23 hours from
        // the base, so 23 hours before it, and its status cannot be changed, since 7 % 7 is 0.
        for (int i = 0; i < taskCount; ++i) {
            Task t;
            t.id = QStringLiteral("7f3c2a1e-%1").arg(100000 + i);
            // The two arg calls are chained, so a title must not contain a marker such as %1: the
            // second call would fill it in.
            t.title = QStringLiteral("%1 (%2)").arg(QString::fromUtf8(titles[i % 5])).arg(i);
            t.priority = TaskPriority(i % 3);
            t.status = i % 2 ? TaskStatus::pending : TaskStatus::inProgress;
            // One task in five has no due date. The others spread from 30 hours before the base to
            // 66 hours after it.
            if (i % 5 != 0)
                t.dueAt = base.addSecs(3600LL * ((i % 97) - 30));
            t.canChangeStatus = i % 7 != 0;
            out.push_back(std::move(t));
        }
        return out;
    }();
    return list;
}

class Silent final : public SoundPlayer
{
public:
    void play(KivoSound) override { }
};
class NotBusy final : public PresenceProbe
{
public:
    bool isBusy() override { return false; }
};
// setEnabled reports success but stores nothing, so isEnabled still answers false afterwards.
class Off final : public LaunchService
{
public:
    bool isEnabled() override { return false; }
    bool setEnabled(bool) override { return true; }
};

void BM_CompactPanel(benchmark::State &state)
{
    // Declared outside the loop, so the setting holds for all rounds and is released when the
    // benchmark returns.
    ScopedMotionSettings still(true);
    auto api = std::make_shared<ApiClient>(std::make_shared<QNetworkAccessManager>(), QStringLiteral("http://127.0.0.1:9"));
    Account account;
    account.displayName = QStringLiteral("Bruno Díaz");
    account.companyName = QStringLiteral("Panadería Sol");
    for (auto _ : state) {
        // Declared before the window, so it is destroyed after it: the panel, which was given a
        // reference to the container, goes first.
        ProviderContainer container({
            overrideWithValue(apiClientProvider, api),
            overrideWithValue(tokenStoreProvider, std::shared_ptr<TokenStore>(std::make_shared<MemoryTokenStore>())),
            overrideWithValue(preferencesStoreProvider,
                std::shared_ptr<PreferencesStore>(std::make_shared<MemoryPreferencesStore>())),
            overrideWithValue(freshSignInProvider, std::make_shared<FreshSignIn>()),
            overrideWithValue(presenceProbeProvider, std::shared_ptr<PresenceProbe>(std::make_shared<NotBusy>())),
            overrideWithValue(soundPlayerProvider, std::shared_ptr<SoundPlayer>(std::make_shared<Silent>())),
            overrideWithValue(launchServiceProvider, std::shared_ptr<LaunchService>(std::make_shared<Off>())),
            overrideFamily(tasksControllerProvider,
                std::function<std::shared_ptr<TasksController>(Ref &, const TaskView &)>([](Ref &ref, const TaskView &view) {
                    // The controller starts with its data in hand, and the list is the same
                    // whatever view is asked for, so the panel has no load to wait for.
                    return std::make_shared<TasksController>(ref, view, TasksController::Value::data(tasks()));
                })),
            overrideWithValue(unreadMessagesProvider, qint64(3)),
            overrideWithValue(remindersProvider, std::vector<Reminder> {}),
        });
        const auto window = benchWindow(windowSize, false);
        container.attachTo(window.get());
        auto *panel = new CompactPanel(container, account);
        // Adding the panel to the layout gives it to the window, which deletes it; no other owner
        // is needed.
        columnOf(*window)->addWidget(panel);
        showAndPaint(*window);
        auto *rows = panel->findChild<CompactTaskRows *>();
        // The rows are searched for through the whole panel and may be missing, hence the null
        // check first. A different count would mean that the time belongs to another tab or to a
        // partly filled list.
        if (!rows || rows->count() != taskCount)
            state.SkipWithError("the tasks are not shown");
    }
}

void BM_BareRowColumn(benchmark::State &state)
{
    for (auto _ : state) {
        const auto window = benchWindow(windowSize, false);
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        auto *column = new QWidget;
        auto *rows = new QVBoxLayout(column);
        for (const Task &t : tasks()) {
            // Made without a parent: adding the row to the layout of the column makes it a child
            // of the column.
            auto *row = new QWidget;
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(6, 4, 6, 4);
            auto *title = new QLabel(t.title);
            title->setTextFormat(Qt::PlainText);
            // The stretch gives the title all the width the row has to spare.
            line->addWidget(title, 1);
            rows->addWidget(row);
        }
        scroll->setWidget(column);
        columnOf(*window)->addWidget(scroll);
        showAndPaint(*window);
    }
}

// The ratio command at the top of the file refers to both benchmarks by these function names, so a
// rename has to be made there too.
BENCHMARK(BM_CompactPanel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareRowColumn)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
