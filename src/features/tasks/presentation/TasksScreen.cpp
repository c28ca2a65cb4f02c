/*
 * Shows one task list as a loading, error or data view, and turns row signals, the add button and
 * dialog results into coroutines that change tasks through the view's controller. State flows one
 * way: the watched provider calls follow(), which picks the view, so an action never touches the
 * rows itself. Actions only report what the list cannot show, such as a failed change, a failed
 * reload or the offer to undo. A coroutine may outlive the widget, so those that need the screen
 * after a wait hold a QPointer to it and test that first.
 */
#include "features/tasks/presentation/TasksScreen.h"

#include "core/async/Launch.h"
#include "core/async/Scheduler.h"
#include "core/kit/BusySubmit.h"
#include "core/motion/AppMotion.h"
#include "core/network/ApiFailure.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/AddActionButton.h"
#include "core/widgets/ConfirmDialog.h"
#include "core/widgets/CrossFadeStack.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/ProgressIndicators.h"
#include "core/widgets/ScreenParts.h"
#include "core/widgets/SnackBar.h"
#include "core/widgets/SnackBarHost.h"
#include "features/companion/presentation/MascotEmptyState.h"
#include "features/companion/presentation/ScreenError.h"
#include "features/tasks/presentation/TaskDetailDialog.h"
#include "features/tasks/presentation/TaskFormDialog.h"
#include "features/tasks/presentation/TaskListModel.h"
#include "features/tasks/presentation/TaskListView.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kivo {

const QString TasksScreen::loadFailureText = QStringLiteral("No se pudieron cargar las tareas.");

namespace {

// The save operations of the form: the change, with the reload's failure kept for the screen.
QCoro::Task<ChangeOutcome<>> createRecorded(
    std::shared_ptr<TasksController> controller, std::shared_ptr<std::exception_ptr> reload, TaskDraft draft)
{
    // A failed create throws here, so the reload slot stays null and the form alone deals with the
    // failure. When the create succeeds, the form gets the outcome and showForm() reads the slot
    // once the dialog has closed.
    ChangeOutcome<> outcome = co_await controller->create(std::move(draft));
    *reload = outcome.reloadFailure;
    co_return outcome;
}

// The parameters are taken by value because they then live in the coroutine's frame; references
// could dangle while the save is awaited.
QCoro::Task<ChangeOutcome<>> editRecorded(std::shared_ptr<TasksController> controller,
    std::shared_ptr<std::exception_ptr> reload, Task task, TaskDraft draft)
{
    ChangeOutcome<> outcome = co_await controller->edit(std::move(task), std::move(draft));
    *reload = outcome.reloadFailure;
    co_return outcome;
}

} // namespace

std::optional<TasksScreenArguments> tasksScreenArgumentsFor(const QString &itemId)
{
    // The values are view, grouped and openCreate, in that order: "tasks.team" gives all tasks,
    // grouped, without the form. An id must match exactly, including its case.
    static const std::pair<const char *, TasksScreenArguments> items[] = {
        { "tasks.all", { TaskView::all, false, false } },
        { "tasks.pending", { TaskView::pending, false, false } },
        { "tasks.done", { TaskView::completed, false, false } },
        { "tasks.priority", { TaskView::priority, false, false } },
        { "tasks.mine", { TaskView::mine, false, false } },
        { "tasks.team", { TaskView::all, true, false } },
        { "tasks.new", { TaskView::all, false, true } },
    };
    for (const auto &[id, arguments] : items)
        if (itemId == QLatin1String(id))
            return arguments;
    return std::nullopt;
}

TasksScreen::TasksScreen(ProviderContainer &container, Account account, TaskView view, QString title, bool grouped,
    bool openCreate, QWidget *parent)
    : QWidget(parent)
    , m_link(container)
    , m_account(std::move(account))
    , m_view(view)
    , m_grouped(grouped)
    , m_body(new CrossFadeStack(this))
    , m_model(new TaskListModel(this))
{
    setObjectName(QStringLiteral("tasksScreen"));
    // Without the permission m_add stays null, and listScreenColumn is handed that null pointer as
    // it is.
    if (m_account.can(QStringLiteral("tasks.manage"))) {
        m_add = new AddActionButton(QStringLiteral("Nueva tarea"), QStringLiteral("add"), this);
        m_add->setObjectName(QStringLiteral("addTask"));
        connect(m_add, &AddActionButton::clicked, this, [this] {
            launch([self = QPointer<TasksScreen>(this)]() -> QCoro::Task<> {
                if (self)
                    co_await self->create();
            });
        });
    }
    auto *column = listScreenColumn(this, title, m_add);
    column->addWidget(m_body, 1);

    m_link.watch(tasksControllerProvider(m_view), [this](const AsyncValue<std::vector<Task>> &s) { follow(s); });
    // Draws the state as it stands now, so that the body does not wait for the next change to get
    // its first view.
    follow(m_link.read(tasksControllerProvider(m_view)));

    // The form is opened from a timer and not here, since create() looks up its dialog host from
    // this widget, which the caller may not have placed in a window yet.
    if (openCreate) {
        // Once, after the first frame, whatever the account may do.
        m_openCreate = Scheduler::current().after(std::chrono::milliseconds(0), this, [this] {
            launch([self = QPointer<TasksScreen>(this)]() -> QCoro::Task<> {
                if (self)
                    co_await self->create();
            });
        });
    }
}

void TasksScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A phone-wide screen gives the cards more of its width.
    const int side = width() < 640 ? 16 : 24;
    // At a width of 639 the sides take 16 each and leave 607 for the cards; at 640 they take 24
    // each and leave 592. The bottom margin is 0 so that the list reaches the lower edge.
    layout()->setContentsMargins(side, 20, side, 0);
}

std::shared_ptr<TasksController> TasksScreen::controller() const
{
    // Actions hold the returned shared pointer across their waits, so the controller object they
    // started with stays alive even if the screen is deleted meanwhile.
    return m_link.notifier(tasksControllerProvider(m_view));
}

// A state may carry both a value and an error; the error then wins over the old rows. The loading
// view appears only when there is neither.
void TasksScreen::follow(const AsyncValue<std::vector<Task>> &state)
{
    // A reload keeps what is shown: the list with its rows, or the error view.
    if (state.hasValue() && !state.hasError())
        showData(state.value());
    else if (state.hasError())
        showError(state.error());
    else
        showLoading();
}

void TasksScreen::showData(const std::vector<Task> &tasks)
{
    // The widgets are built only when another view is showing or the list has been deleted. Later
    // states just refill the model, which belongs to the screen and so outlives any one list
    // widget.
    if (m_body->currentKey() != QLatin1String("tasks-data") || !m_list) {
        auto *data = new QWidget;
        auto *stack = new QStackedLayout(data);
        stack->setStackingMode(QStackedLayout::StackOne);
        auto *list = new TaskListView(m_model, data);
        connect(list, &TaskListView::refreshRequested, this, &TasksScreen::reload);
        // The row is resolved at once and the task copied into the coroutine: the pointer from
        // taskAt() leads into the model, whose rows a reload may replace during the wait.
        connect(list, &TaskListView::toggleRequested, this, [this](int row) {
            if (const Task *t = taskAt(row))
                launch([self = QPointer<TasksScreen>(this), task = *t]() -> QCoro::Task<> {
                    if (self)
                        co_await self->toggleDone(task);
                });
        });
        connect(list, &TaskListView::openRequested, this, [this](int row) {
            if (const Task *t = taskAt(row))
                launch([self = QPointer<TasksScreen>(this), task = *t]() -> QCoro::Task<> {
                    if (self)
                        co_await self->openDetail(task);
                });
        });
        auto *empty = new MascotEmptyState(MascotExpression::task, QStringLiteral("No hay tareas aquí"), data);
        empty->setObjectName(QStringLiteral("tasksEmpty"));
        stack->addWidget(list);
        stack->addWidget(empty);
        m_list = list;
        m_empty = empty;
        m_errorShown.clear();
        m_body->showView(QStringLiteral("tasks-data"), data);
    }
    auto rows = m_grouped ? TaskListModel::groupedRows(tasks) : TaskListModel::plainRows(tasks);
    // The last argument is a probe: one millisecond is passed through AppMotion::of, and the flag
    // is true only if something is left of it. The time comes from the scheduler, the same source
    // that runs this screen's timer.
    m_model->setRows(std::move(rows), Scheduler::current().now(), AppMotion::of(std::chrono::milliseconds(1)).count() > 0);
    // Only a list without tasks is empty: a grouped list whose tasks have no people shows no rows.
    auto *stack = static_cast<QStackedLayout *>(m_list->parentWidget()->layout());
    // The stack was reached through the list's parent, the data widget built above with a
    // QStackedLayout. Giving the list another parent, or that widget another layout, would break
    // the static_cast.
    stack->setCurrentWidget(tasks.empty() ? static_cast<QWidget *>(m_empty) : m_list);
}

void TasksScreen::showError(std::exception_ptr error)
{
    const QString message = failureMessage(error, loadFailureText);
    // The same failure again leaves the error view in place instead of building and fading in an
    // identical one; a different message replaces it.
    if (m_body->currentKey() == QLatin1String("tasks-error") && message == m_errorShown)
        return;
    m_errorShown = message;
    auto *view = new ScreenError(message, [this] { reload(); });
    m_body->showView(QStringLiteral("tasks-error"), view);
}

void TasksScreen::showLoading()
{
    if (m_body->currentKey() == QLatin1String("tasks-loading"))
        return;
    m_errorShown.clear();
    m_body->showView(QStringLiteral("tasks-loading"), centredProgress());
}

void TasksScreen::reload()
{
    // Nothing is returned or awaited here: the new state arrives through the watch set up in the
    // constructor and ends in follow().
    m_link.container().invalidate(tasksControllerProvider(m_view));
}

// Returns null for a heading or a row out of range; the range is tested first because row() is
// called with the index. The pointer is good only until the model's rows are next replaced, so
// copy the task before any wait.
const Task *TasksScreen::taskAt(int row) const
{
    if (row < 0 || row >= m_model->rowCount() || m_model->row(row).heading)
        return nullptr;
    return &m_model->row(row).task;
}

void TasksScreen::showMessage(const QString &message)
{
    replaceSnackBar(this, message);
}

void TasksScreen::showFailure(std::exception_ptr failure)
{
    showMessage(failureMessage(failure, BusySubmit::fallbackText));
}

void TasksScreen::showOutcome(const ChangeOutcome<> &outcome)
{
    // Only a change that went through gets here, as a failed one throws and ends in showFailure().
    // Hence the text speaks of loading the tasks and not of the change.
    if (!outcome.reloaded())
        showMessage(failureMessage(outcome.reloadFailure, loadFailureText));
}

void TasksScreen::showUndo(
    const QString &message, std::shared_ptr<TasksController> controller, Task task, TaskStatus status)
{
    auto *host = SnackBarHost::of(this);
    host->hideCurrent();
    // The bar keeps the list watched until it closes, so an undo pressed after the screen was left
    // still runs on a live controller and publishes.
    auto keep = std::make_shared<Subscription>(
        m_link.container().watch(tasksControllerProvider(m_view), [](const AsyncValue<std::vector<Task>> &) { }));
    QPointer<TasksScreen> self(this);
    host->show(message,
        SnackBarOptions { .actionLabel = QStringLiteral("Deshacer"), .onAction = [self, controller, task, status, keep] {
                             // The inner lambda copies all it uses, keep included, so the
                             // subscription lasts until the undo has finished, even if the bar and
                             // its callback are gone by then.
                             launch([=]() -> QCoro::Task<> { co_await setStatus(self, controller, task, status, keep); });
                         } });
}

// Being static, it needs no living screen. keep is never read: holding it in the coroutine's frame
// until the end is its whole purpose, and the cast to void merely marks it as used.
QCoro::Task<> TasksScreen::setStatus(QPointer<TasksScreen> screen, std::shared_ptr<TasksController> controller,
    Task task, TaskStatus status, std::shared_ptr<Subscription> keep)
{
    try {
        const ChangeOutcome<> outcome = co_await controller->setStatus(std::move(task), status);
        if (screen)
            screen->showOutcome(outcome);
    } catch (...) {
        if (screen)
            screen->showFailure(std::current_exception());
    }
    (void)keep;
}

QCoro::Task<> TasksScreen::toggleDone(Task task)
{
    QPointer<TasksScreen> self(this);
    auto controller = this->controller();
    const TaskStatus before = task.status;
    // Any status but completed becomes completed, while reopening gives pending. The undo goes
    // back to the remembered status: a task in progress that is ticked becomes completed, and
    // "Deshacer" makes it in progress again.
    const TaskStatus target = before == TaskStatus::completed ? TaskStatus::pending : TaskStatus::completed;
    ChangeOutcome<> outcome;
    try {
        outcome = co_await controller->setStatus(task, target);
    } catch (...) {
        if (self)
            self->showFailure(std::current_exception());
        co_return;
    }
    if (!self)
        co_return;
    // After a failed reload the bar tells of that failure and no undo is offered, although the
    // status itself was changed.
    if (!outcome.reloaded()) {
        self->showOutcome(outcome);
        co_return;
    }
    self->showUndo(target == TaskStatus::completed ? QStringLiteral("Tarea completada") : QStringLiteral("Tarea reabierta"),
        controller, task, before);
}

QCoro::Task<> TasksScreen::create()
{
    // The controller is fetched before the form opens and captured by the save callback, so saving
    // does not depend on this screen still being there. The reload slot is shared between that
    // callback and showForm().
    auto controller = this->controller();
    auto reload = std::make_shared<std::exception_ptr>();
    auto *form = new TaskFormDialog(m_link.container(), m_account,
        [controller, reload](TaskDraft draft) { return createRecorded(controller, reload, std::move(draft)); },
        std::nullopt);
    co_await showForm(form, reload);
}

QCoro::Task<> TasksScreen::edit(Task task)
{
    auto controller = this->controller();
    auto reload = std::make_shared<std::exception_ptr>();
    auto *form = new TaskFormDialog(m_link.container(), m_account,
        [controller, reload, task](TaskDraft draft) { return editRecorded(controller, reload, task, std::move(draft)); },
        task);
    co_await showForm(form, reload);
}

QCoro::Task<> TasksScreen::showForm(QWidget *form, std::shared_ptr<std::exception_ptr> reload)
{
    QPointer<TasksScreen> self(this);
    // The frame may build this screen anew while the form is open (the window crossed the phone
    // width): the form stays, its list stays loaded for its save, and a reload that failed is told
    // over the frame once the screen is gone.
    QPointer<QWidget> owner = DialogHost::formOwner(this);
    const Subscription keep
        = m_link.container().watch(tasksControllerProvider(m_view), [](const AsyncValue<std::vector<Task>> &) { });
    QCoro::Task<QVariant> shown = DialogHost::of(this)->show(form, DialogOptions { .dismissible = false, .owner = owner });
    (void)co_await std::move(shown);
    // From here on "this" may be deleted, so only locals are used. The message goes over the
    // screen if it lives, else over the form's owner; with both gone it is dropped.
    QWidget *over = self ? static_cast<QWidget *>(self.data()) : owner.data();
    if (over && *reload)
        replaceSnackBar(over, failureMessage(*reload, loadFailureText));
}

QCoro::Task<> TasksScreen::remove(Task task)
{
    QPointer<TasksScreen> self(this);
    // Built before the wait: temporaries inside a co_await expression are not safe with every compiler.
    ConfirmDialog::Texts texts { QStringLiteral("Borrar tarea"),
        QStringLiteral("Se borrará \"") + task.title + QStringLiteral("\" y su historial."), QStringLiteral("Cancelar"),
        QStringLiteral("Borrar"), QSize(110, 44) };
    const bool yes = co_await ConfirmDialog::ask(this, std::move(texts));
    if (!yes || !self)
        co_return;
    // Looked up through self only after the answer, since a declined question needs no controller
    // and the screen may have gone during the wait.
    auto controller = self->controller();
    try {
        const ChangeOutcome<> outcome = co_await controller->remove(task);
        if (self)
            self->showOutcome(outcome);
    } catch (...) {
        if (self)
            self->showFailure(std::current_exception());
    }
}

QCoro::Task<> TasksScreen::openDetail(Task task)
{
    QPointer<TasksScreen> self(this);
    const std::optional<int> action
        = co_await DialogHost::of(this)->showFor<int>(
            new TaskDetailDialog(m_link.container(), task), DialogOptions { .owner = this });
    // An empty action means that the dialog closed without a choice. Otherwise the chosen action
    // works on the copy of the task taken when the row was opened, not on a fresh one from the
    // model.
    if (!self || !action)
        co_return;
    switch (DetailAction(*action)) {
    case DetailAction::edit:
        co_await self->edit(task);
        break;
    case DetailAction::remove:
        co_await self->remove(task);
        break;
    case DetailAction::start:
        // Starting a task offers no undo and passes no subscription; the screen only hears of a
        // failed change or reload.
        co_await setStatus(self, self->controller(), task, TaskStatus::inProgress);
        break;
    }
}

} // namespace kivo
