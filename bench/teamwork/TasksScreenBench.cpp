// The tasks screen with 2,000 tasks: the first paint and a scroll to the end, page by page, against
// a bare QListView of the same titles in the same window. bench/ratio bench_tasks_screen
// BM_TasksScreen BM_BareListView 2
#include "core/motion/MotionSettings.h"
#include "core/state/ProviderContainer.h"
#include "core/theme/AppTheme.h"
#include "features/session/data/MemoryTokenStore.h"
#include "features/session/data/TokenStoreProvider.h"
#include "features/tasks/application/TasksController.h"
#include "features/tasks/presentation/TaskListView.h"
#include "features/tasks/presentation/TasksScreen.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <QVBoxLayout>

using namespace kivo;

namespace {

const QSize windowSize(1200, 800);

const std::vector<Task> &tasks()
{
    static const std::vector<Task> list = [] {
        const char *people[] = { "Lucía Fernández", "Mateo García", "Sofía Martín", "Hugo López", "Carmen Ruiz" };
        const char *titles[] = { "Revisar el presupuesto del trimestre", "Llamar al proveedor de harina",
            "Preparar el inventario del almacén y dejar la lista de pedidos lista para el lunes",
            "Actualizar la carta de temporada", "Enviar las facturas pendientes" };
        std::vector<Task> out;
        const QDateTime base(QDate(2026, 3, 2), QTime(9, 0));
        for (int i = 0; i < 2000; ++i) {
            Task t;
            t.id = QStringLiteral("7f3c2a1e-%1").arg(100000 + i);
            t.title = QStringLiteral("%1 (%2)").arg(QString::fromUtf8(titles[i % 5])).arg(i);
            t.priority = TaskPriority(i % 3);
            t.status = TaskStatus((i / 3) % 3);
            if (i % 5 != 0)
                t.dueAt = base.addSecs(3600LL * ((i % 97) - 30));
            for (int k = 0; k < i % 3 + 1; ++k)
                t.assignees.push_back({ QStringLiteral("u%1").arg((i + k) % 5), QString::fromUtf8(people[(i + k) % 5]) });
            t.canEdit = i % 2 == 0;
            t.canChangeStatus = true;
            out.push_back(std::move(t));
        }
        return out;
    }();
    return list;
}

// Paints the list as shown, then page by page to its end; the number of pages.
int paintAndScroll(QWidget *window, QAbstractScrollArea *list)
{
    window->show();
    QCoreApplication::sendPostedEvents();
    window->repaint();
    QScrollBar *bar = list->verticalScrollBar();
    int pages = 1;
    while (bar->value() < bar->maximum()) {
        bar->setValue(bar->value() + bar->pageStep());
        list->viewport()->repaint();
        ++pages;
    }
    return pages;
}

void BM_TasksScreen(benchmark::State &state)
{
    ScopedMotionSettings still(true); // rows in place, as after their entrance
    for (auto _ : state) {
        ProviderContainer container({
            overrideWithValue(tokenStoreProvider, std::shared_ptr<TokenStore>(std::make_shared<MemoryTokenStore>())),
            overrideFamily(tasksControllerProvider,
                std::function<std::shared_ptr<TasksController>(Ref &, const TaskView &)>([](Ref &ref, const TaskView &view) {
                    return std::make_shared<TasksController>(ref, view, TasksController::Value::data(tasks()));
                })),
        });
        QWidget window;
        window.setAttribute(Qt::WA_DontShowOnScreen);
        // In the product's theme, as the screen always shows (its scroll bar is the theme's).
        if (!qEnvironmentVariableIsSet("KIVO_BENCH_UNTHEMED"))
            AppTheme::light().applyTo(&window);
        window.resize(windowSize);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        Account account;
        account.permissions = { QStringLiteral("tasks.manage") };
        auto *screen = new TasksScreen(container, account, TaskView::all, QStringLiteral("Todas las tareas"), false, false);
        layout->addWidget(screen);
        state.counters["pages"] = paintAndScroll(&window, screen->list());
        if (screen->list()->verticalScrollBar()->maximum() == 0)
            state.SkipWithError("the list did not scroll");
    }
}

void BM_BareListView(benchmark::State &state)
{
    QStringList titles;
    for (const Task &t : tasks())
        titles << t.title;
    for (auto _ : state) {
        QWidget window;
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.resize(windowSize);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(24, 84, 24, 0);
        QStringListModel model(titles);
        auto *list = new QListView;
        list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        list->setModel(&model);
        layout->addWidget(list);
        state.counters["pages"] = paintAndScroll(&window, list);
        delete list;
    }
}

BENCHMARK(BM_TasksScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareListView)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
