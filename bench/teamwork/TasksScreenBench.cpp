// The tasks screen with 2,000 tasks: build + first paint, and the scroll to the end page by page,
// each against a bare QListView of the same titles and row heights in the same place (and one of
// one line a row). bench/teamwork/check
#include "bench/harness/BenchMain.h"
#include "bench/harness/ListBench.h"
#include "bench/harness/ScreenScene.h"
#include "features/tasks/application/TasksController.h"
#include "features/tasks/presentation/TaskListView.h"
#include "features/tasks/presentation/TasksScreen.h"

#include <QScrollBar>

using namespace kivo;
using namespace kivo::bench;

namespace {

// Built once and handed out by reference: the screen and the plain list compared with it take
// their titles from the same tasks, in the same order.
const std::vector<Task> &tasks()
{
    static const std::vector<Task> list = [] {
        const char *people[]
            = { "Lucía Fernández", "Mateo García", "Sofía Martín", "Hugo López", "Carmen Ruiz" };
        const char *titles[] = { "Revisar el presupuesto del trimestre", "Llamar al proveedor de harina",
            "Preparar el inventario del almacén y dejar la lista de pedidos lista para el lunes",
            "Actualizar la carta de temporada", "Enviar las facturas pendientes" };
        std::vector<Task> out;
        const QDateTime base(QDate(2026, 3, 2), QTime(9, 0));
        for (int i = 0; i < 2000; ++i) {
            Task t;
            t.id = QStringLiteral("7f3c2a1e-%1").arg(100000 + i);
            t.title = QStringLiteral("%1 (%2)").arg(QString::fromUtf8(titles[i % 5])).arg(i);
            // The casts rely on both enums having values 0 to 2; reordering an enum changes which
            // tasks get which value, not how many.
            t.priority = TaskPriority(i % 3);
            t.status = TaskStatus((i / 3) % 3);
            // Every fifth task has no due date. The others fall from 30 hours before the base to
            // 66 after it: task 7 is 23 hours before, on 1 March at 10:00.
            if (i % 5 != 0)
                t.dueAt = base.addSecs(3600LL * ((i % 97) - 30));
            for (int k = 0; k < i % 3 + 1; ++k)
                t.assignees.push_back(
                    { QStringLiteral("u%1").arg((i + k) % 5), QString::fromUtf8(people[(i + k) % 5]) });
            t.canEdit = i % 2 == 0;
            t.canChangeStatus = true;
            out.push_back(std::move(t));
        }
        return out;
    }();
    return list;
}

ListScene tasksScene()
{
    Account account;
    account.permissions = { QStringLiteral("tasks.manage") };
    TasksScreen *screen = nullptr;
    // The builder below captures the local account and screen by reference, so screenScene has to
    // run it before returning; the screen pointer is read right afterwards.
    ListScene scene = screenScene(QSize(1200, 800),
        { overrideFamily(tasksControllerProvider,
            std::function<std::shared_ptr<TasksController>(Ref &, const TaskView &)>(
                [](Ref &ref, const TaskView &view) {
                    // Each controller starts with the full list as its ready value, whichever view
                    // asks for it.
                    return std::make_shared<TasksController>(
                        ref, view, TasksController::Value::data(tasks()));
                })) },
        [&](ProviderContainer &container) {
            return screen = new TasksScreen(
                       container, account, TaskView::all, QStringLiteral("Todas las tareas"), false, false);
        });
    scene.area = screen->list();
    // Captures the list pointer by value, since the local screen variable is gone when this is
    // called. The row count alone is not enough: the model can hold its rows before the view has
    // laid them out, and only then does the scroll bar get a range.
    scene.shown = [list = screen->list()] {
        return list->model()->rowCount() == 2000 && list->verticalScrollBar()->maximum() > 0;
    };
    return scene;
}

} // namespace

int main(int argc, char **argv)
{
    // The scene goes in as a function, not as a built screen, so each call of it makes a new one.
    return runWidgetBenchmarks(
        argc, argv, [] { registerListBenchmarks("Tasks", tasksScene, textsOf(tasks(), &Task::title)); });
}
