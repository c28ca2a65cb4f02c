#pragma once

#include "core/async/Scheduler.h"
#include "core/kit/ContainerLink.h"
#include "features/auth/domain/Account.h"
#include "features/companion/presentation/MascotEmptyState.h"
#include "features/tasks/application/TasksController.h"
#include "features/tasks/presentation/TaskListView.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace kivo {

class AddActionButton;
class CrossFadeStack;
class MascotEmptyState;
class TaskListModel;
class TaskListView;

// What the shell's seven task items open: "tasks.all", "tasks.pending", "tasks.done",
// "tasks.priority", "tasks.mine", "tasks.team" (all, grouped) and "tasks.new" (all, with the form).
struct TasksScreenArguments
{
    TaskView view = TaskView::all;
    bool grouped = false;
    bool openCreate = false;
};
// Nothing for an item that is no task item.
std::optional<TasksScreenArguments> tasksScreenArgumentsFor(const QString &itemId);

// One task list (a view), plain or grouped by the people responsible: tick a task done or reopen
// it with an undo, open its detail and edit, delete or start it from there, and "Nueva tarea" for
// accounts that manage tasks. The list lives in the view's controller; the screen keeps no data.
class TasksScreen : public QWidget
{
    Q_OBJECT
public:
    TasksScreen(ProviderContainer &container, Account account, TaskView view, QString title, bool grouped,
        bool openCreate, QWidget *parent = nullptr);

    TaskView view() const { return m_view; }
    bool isGrouped() const { return m_grouped; }
    CrossFadeStack *body() const { return m_body; }
    // The list and its model while the data view shows (the model stays for the screen's life).
    TaskListView *list() const { return m_list; }
    TaskListModel *model() const { return m_model; }
    MascotEmptyState *emptyState() const { return m_empty; }
    // nullptr for an account that may not manage tasks.
    AddActionButton *addButton() const { return m_add; }

    // The fixed text of a list that could not be loaded.
    static const QString loadFailureText; // "No se pudieron cargar las tareas."

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    std::shared_ptr<TasksController> controller() const;
    void follow(const AsyncValue<std::vector<Task>> &state);
    void showData(const std::vector<Task> &tasks);
    void showError(std::exception_ptr error);
    void showLoading();
    void reload();
    const Task *taskAt(int row) const;

    QCoro::Task<> create();
    QCoro::Task<> edit(Task task);
    // Shows a task form until it closes; reload holds the failure of the list's reload after a save.
    QCoro::Task<> showForm(QWidget *form, std::shared_ptr<std::exception_ptr> reload);
    QCoro::Task<> remove(Task task);
    QCoro::Task<> openDetail(Task task);
    QCoro::Task<> toggleDone(Task task);
    // A change's outcome: its reload's failure in a snack bar, else nothing.
    void showOutcome(const ChangeOutcome<> &outcome);
    void showFailure(std::exception_ptr failure);
    void showMessage(const QString &message);
    void showUndo(const QString &message, std::shared_ptr<TasksController> controller, Task task, TaskStatus status);
    // Runs a status change on the controller that was read for it; what it shows goes through the
    // screen only while the screen lives.
    static QCoro::Task<> setStatus(QPointer<TasksScreen> screen, std::shared_ptr<TasksController> controller,
        Task task, TaskStatus status, std::shared_ptr<Subscription> keep = {});

    ContainerLink m_link;
    Account m_account;
    TaskView m_view;
    bool m_grouped;
    CrossFadeStack *m_body;
    AddActionButton *m_add = nullptr;
    TaskListModel *m_model;
    QPointer<TaskListView> m_list;
    QPointer<MascotEmptyState> m_empty;
    QString m_errorShown;
    TimerHandle m_openCreate;
};

} // namespace kivo
