/*
 * Takes pictures of the task list, the task dialogs and some small widgets. A page block fills a
 * TaskScene, and screenShot or dialogShot turns it into a container, puts the widget in a gallery
 * window at two widths, advances the clock by a fixed time and captures. The advance has to come
 * before the capture, because the picture holds whatever state the window has reached by then. The
 * last page also hands loose widgets to g.shot, with no container at all.
 */
#include "TaskScenes.h"

#include "core/async/Launch.h"
#include "core/motion/MotionSettings.h"
#include "core/network/ApiFailure.h"
#include "core/widgets/ConfirmDialog.h"
#include "core/widgets/CrossFadeStack.h"
#include "core/widgets/DateTimePickers.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/FilterChip.h"
#include "core/widgets/FlowLayout.h"
#include "core/widgets/KivoTextField.h"
#include "core/widgets/ProgressIndicators.h"
#include "features/tasks/presentation/PeopleChooser.h"
#include "features/tasks/presentation/TaskDetailDialog.h"
#include "features/tasks/presentation/TaskFormDialog.h"
#include "features/tasks/presentation/TasksScreen.h"

#include <QLineEdit>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace kivo;
using namespace kivo::gallery;
using namespace std::chrono_literals;

namespace {

// One width on each side of the 640 limit in suffix: 1200 ends in "_desktop" and 390 in "_phone".
// A second width on the same side would repeat a picture name.
const QList<int> widths { 1200, 390 };

QString suffix(int width)
{
    return width >= 640 ? QStringLiteral("_desktop") : QStringLiteral("_phone");
}

// A screen in a window of the width, its list settled.
void screenShot(Context &g, const QString &name, const TaskScene &scene, bool grouped = false)
{
    // A new container is made for each width, so state that the wide window loaded or changed does
    // not carry over to the narrow one. It lives until the end of the pass, so the capture has to
    // happen inside the loop.
    for (int width : widths) {
        auto container = taskContainer(scene);
        auto *w = g.window(QSize(width, 760));
        container->attachTo(w);
        auto *layout = new QVBoxLayout(w);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new TasksScreen(*container, sampleOwner(), TaskView::all,
            grouped ? QStringLiteral("Por equipo") : QStringLiteral("Todas las tareas"), grouped, false));
        w->show();
        g.advance(1200ms);
        g.capture(name + suffix(width), w);
    }
}

// A save that finishes at once with a default outcome. The forms that use it are pictured without
// being submitted, so it mainly supplies a callback of the right type.
TaskFormDialog::OnSave noSave()
{
    return [](TaskDraft) -> QCoro::Task<ChangeOutcome<>> { co_return ChangeOutcome<> {}; };
}

// A dialog over a window of the width.
template<typename Make>
void dialogShot(Context &g, const QString &name, const TaskScene &scene, Make make, int height = 820)
{
    for (int width : widths) {
        auto container = taskContainer(scene);
        auto *w = g.window(QSize(width, height));
        container->attachTo(w);
        w->show();
        QWidget *dialog = make(*container, w);
        // Started but not waited for: the coroutine stays with the open dialog, while this
        // function goes on to move the clock and take the picture. The pointers are captured by
        // value because they are loop locals.
        launch([w, dialog]() -> QCoro::Task<> { (void)co_await DialogHost::of(w)->show(dialog); });
        g.advance(600ms);
        g.capture(name + suffix(width), w);
    }
}

} // namespace

KIVO_GALLERY_PAGE("tasks_screen")
{
    TaskScene scene;
    scene.tasks = sampleTasks(g.clock().now());
    screenShot(g, QStringLiteral("list"), scene);
    screenShot(g, QStringLiteral("grouped"), scene, true);
    TaskScene empty;
    // An empty vector means a finished load that found nothing. It differs from an unset optional,
    // which stands for a first load still under way, as in the "first_load" picture below.
    empty.tasks = std::vector<Task> {};
    screenShot(g, QStringLiteral("empty"), empty);
    TaskScene failed;
    failed.listFailure = std::make_exception_ptr(ApiFailure::serverUnavailable());
    screenShot(g, QStringLiteral("error"), failed);
    screenShot(g, QStringLiteral("first_load"), TaskScene {});
}

KIVO_GALLERY_PAGE("task_detail")
{
    const auto tasks = sampleTasks(g.clock().now());
    TaskScene scene;
    // Gives back a factory and not a dialog, because dialogShot calls it once per width with a
    // different container. The inner lambda copies the task, so it does not depend on the
    // reference passed in.
    auto detail = [&](const Task &t) {
        return [t](ProviderContainer &c, QWidget *) -> QWidget * { return new TaskDetailDialog(c, t); };
    };
    // Overdue, editable and pending: every action.
    dialogShot(g, QStringLiteral("history_all_actions"), scene, detail(tasks[0]));
    // In progress: no "Empezar".
    dialogShot(g, QStringLiteral("in_progress_edit"), scene, detail(tasks[2]));
    // Pending but not editable: "Empezar" and "Cerrar".
    dialogShot(g, QStringLiteral("start_only"), scene, detail(tasks[4]));
    // A changed copy: the same task as in "in_progress_edit" with both rights taken away, so the
    // two pictures differ only in what the user may do.
    Task locked = tasks[2];
    locked.canEdit = false;
    locked.canChangeStatus = false;
    dialogShot(g, QStringLiteral("close_only"), scene, detail(locked));
    TaskScene failing;
    failing.historyFails = true;
    dialogShot(g, QStringLiteral("history_failed"), failing, detail(tasks[0]));
}

KIVO_GALLERY_PAGE("task_form")
{
    TaskScene scene;
    scene.team = sampleTeam();
    scene.loads = sampleLoads();
    dialogShot(g, QStringLiteral("new_with_warning"), scene, [&g](ProviderContainer &c, QWidget *) -> QWidget * {
        auto *form = new TaskFormDialog(c, sampleOwner(), noSave(), std::nullopt);
        form->titleField()->setText(QStringLiteral("Repartir el pedido del hotel"));
        // Chips are found by object name, "member-" followed by the member's id. If no chip has
        // that name the loop checks nothing, and the picture is still taken, without a selection.
        for (FilterChip *chip : form->people()->chips())
            if (chip->objectName() == QLatin1String("member-u-bruno"))
                chip->setChecked(true);
        (void)g;
        return form;
    });
    // The team and workload in the scene stay as they are. What changes the form here is the
    // account alone: another space and no permissions.
    Account personal = sampleOwner();
    personal.space = QStringLiteral("personal");
    personal.permissions = {};
    dialogShot(g, QStringLiteral("personal"), scene, [personal](ProviderContainer &c, QWidget *) -> QWidget * {
        auto *form = new TaskFormDialog(c, personal, noSave(), std::nullopt);
        form->titleField()->setText(QStringLiteral("Renovar el DNI"));
        return form;
    });
    const auto tasks = sampleTasks(g.clock().now());
    // Passes a task where the other forms pass std::nullopt. The init capture copies just that one
    // task into the factory.
    dialogShot(g, QStringLiteral("edit_with_due"), scene, [t = tasks[2]](ProviderContainer &c, QWidget *) -> QWidget * {
        return new TaskFormDialog(c, sampleOwner(), noSave(), t);
    });
    dialogShot(g, QStringLiteral("failure_banner"), scene, [](ProviderContainer &c, QWidget *) -> QWidget * {
        auto *form = new TaskFormDialog(
            c, sampleOwner(),
            [](TaskDraft) -> QCoro::Task<ChangeOutcome<>> {
                throw ApiFailure(QStringLiteral("forbidden"), QStringLiteral("No tienes permiso para asignar a esa persona."));
                // Never reached, but needed: a co_return in the body makes the lambda a coroutine.
                // Without it the exception would leave the call itself instead of travelling in
                // the returned task to whoever awaits it.
                co_return ChangeOutcome<> {};
            },
            std::nullopt);
        form->titleField()->setText(QStringLiteral("Pedir levadura"));
        for (FilterChip *chip : form->people()->chips())
            if (chip->objectName() == QLatin1String("member-u-carla"))
                chip->setChecked(true);
        // Queued, so the click runs when events are next processed, after the form was returned
        // and dialogShot has gone on to show it. A direct click would submit the form before it
        // was in the window.
        QMetaObject::invokeMethod(form->saveButton(), &QPushButton::click, Qt::QueuedConnection);
        return form;
    });
}

KIVO_GALLERY_PAGE("tasks_look")
{
    dialogShot(
        g, QStringLiteral("confirm"), TaskScene {},
        [](ProviderContainer &, QWidget *) -> QWidget * {
            return new ConfirmDialog({ QStringLiteral("Borrar tarea"),
                QStringLiteral("Se borrará \"Limpiar el horno grande\" y su historial."), QStringLiteral("Cancelar"),
                QStringLiteral("Borrar"), QSize(110, 44) });
        },
        520);
    dialogShot(
        g, QStringLiteral("date_picker"), TaskScene {},
        [&g](ProviderContainer &, QWidget *) -> QWidget * {
            // Taken from the gallery clock, so the picture does not change with the real date. For
            // 2 March 2026 the picker starts at 5 March 2026 and runs from 1 January 2025 to 1
            // January 2031.
            const QDate today = g.clock().now().date();
            return new DatePickerDialog(today.addDays(3), QDate(today.year() - 1, 1, 1), QDate(today.year() + 5, 1, 1));
        },
        600);
    dialogShot(
        g, QStringLiteral("time_picker"), TaskScene {},
        [](ProviderContainer &, QWidget *) -> QWidget * { return new TimePickerDialog(QTime(17, 30)); }, 400);

    auto *chips = new QWidget;
    auto *flow = new FlowLayout(chips, 6, 6);
    flow->setAlignEnd(false);
    auto *a = new FilterChip(QStringLiteral("Bruno Díaz"));
    a->setChecked(true);
    a->setDot(PeopleChooser::levelColor(LoadLevel::saturated));
    flow->addWidget(a);
    auto *b = new FilterChip(QStringLiteral("Carla Méndez"));
    b->setDot(PeopleChooser::levelColor(LoadLevel::free));
    flow->addWidget(b);
    // Qt button labels treat a single "&" as a shortcut mark, so this name shows what the chip
    // does with one.
    auto *c = new FilterChip(QStringLiteral("Luis & Hijos"));
    c->setDot(PeopleChooser::levelColor(LoadLevel::busy));
    flow->addWidget(c);
    flow->addWidget(new FilterChip(QStringLiteral("Marta Gil")));
    auto *d = new FilterChip(QStringLiteral("Desactivado"));
    d->setEnabled(false);
    flow->addWidget(d);
    // The flow layout wraps at this width, so it decides how many chips fit in a row.
    chips->setFixedWidth(520);
    g.shot(QStringLiteral("filter_chips"), chips);

    auto *progress = new QWidget;
    auto *column = new QVBoxLayout(progress);
    column->addWidget(new CircularProgress, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(new LinearProgress);
    progress->setFixedWidth(320);
    g.shot(QStringLiteral("progress"), progress);
}
