/*
 * Supplies made-up tasks, team, workloads and an account, and a container that serves them in
 * place of the real providers. taskContainer() turns a TaskScene into overrides: the list is a
 * failure, data or still loading, and the history either loads or throws. The samples refer to one
 * another by ids such as "u-ana", so an id changed in one function has to change in the others.
 */
#include "TaskScenes.h"

#include "core/network/ApiFailure.h"
#include "features/session/data/MemoryTokenStore.h"
#include "features/session/data/TokenStoreProvider.h"
#include "features/tasks/application/TasksController.h"
#include "features/team/application/TeamController.h"

namespace kivo::gallery {

namespace {
TaskAssignee person(const char *id, const char *name)
{
    return { QString::fromLatin1(id), QString::fromUtf8(name) };
}

// Every task gets the same description and allows a change of status; only canEdit varies, so a
// task can be closed to editing and still change status.
Task task(const char *id, const char *title, TaskPriority priority, TaskStatus status,
    std::optional<QDateTime> due, std::vector<TaskAssignee> people, bool canEdit = true)
{
    Task t;
    t.id = QString::fromLatin1(id);
    t.title = QString::fromUtf8(title);
    t.description = QStringLiteral("Comprobar las cifras con la gestoría antes del cierre.");
    t.priority = priority;
    t.status = status;
    t.dueAt = std::move(due);
    t.assignees = std::move(people);
    t.canEdit = canEdit;
    t.canChangeStatus = true;
    return t;
}

Member member(const char *id, const char *name, const char *role, bool active = true)
{
    Member m;
    m.id = QString::fromLatin1(id);
    m.username = m.id;
    m.displayName = QString::fromUtf8(name);
    m.role = QString::fromLatin1(role);
    m.active = active;
    return m;
}

// The level is given by the caller and not worked out from the counts, so the two have to be kept
// in step by hand.
MemberLoad load(const char *id, const char *name, int open, int overdue, int soon, LoadLevel level)
{
    MemberLoad l;
    l.userId = QString::fromLatin1(id);
    l.displayName = QString::fromUtf8(name);
    l.open = open;
    l.overdue = overdue;
    l.dueSoon = soon;
    l.level = level;
    return l;
}
} // namespace

// Due dates follow the day of now, whatever its hour. For 2 March 2026, t1 was due on 1 March at
// 17:00, t3 is due that day at 18:30 and t6 on 8 March at 12:00. The set also covers a completed
// task, one with no date or people (t4) and one that cannot be edited (t5).
std::vector<Task> sampleTasks(const QDateTime &now)
{
    const QDate today = now.date();
    const auto bruno = person("u-bruno", "Bruno Díaz");
    const auto carla = person("u-carla", "Carla Méndez");
    const auto ana = person("u-ana", "Ana Pérez");
    return {
        task("t1", "Revisar las facturas de marzo", TaskPriority::high, TaskStatus::pending,
            QDateTime(today.addDays(-1), QTime(17, 0)), { ana }),
        task("t2", "Limpiar el horno grande", TaskPriority::medium, TaskStatus::completed,
            QDateTime(today, QTime(8, 0)), { bruno }),
        task("t3", "Preparar el pedido del colegio San Jorge: 120 bocadillos y 40 bandejas de bollería variada",
            TaskPriority::high, TaskStatus::inProgress, QDateTime(today, QTime(18, 30)), { bruno, carla }),
        task("t4", "Inventario de envases", TaskPriority::low, TaskStatus::pending, std::nullopt, {}),
        task("t5", "Llamar al proveedor de harina", TaskPriority::medium, TaskStatus::pending,
            QDateTime(today.addDays(1), QTime(10, 15)), { carla }, false),
        task("t6", "Actualizar la carta de temporada", TaskPriority::low, TaskStatus::pending,
            QDateTime(today.addDays(6), QTime(12, 0)), { ana, carla }),
    };
}

// Pablo is the one inactive member. Qt reads a single & in button and menu text as a shortcut
// mark, so "Luis & Hijos" shows whether a view escapes it.
TeamData sampleTeam()
{
    TeamData d;
    d.members = { member("u-ana", "Ana Pérez", "owner"), member("u-marta", "Marta Gil", "manager"),
        member("u-bruno", "Bruno Díaz", "employee"), member("u-carla", "Carla Méndez", "employee"),
        member("u-luis", "Luis & Hijos", "employee"), member("u-pablo", "Pablo Ortega", "employee", false) };
    d.canManage = true;
    return d;
}

// Marta and the inactive Pablo have no entry, so a view also meets members without a load.
std::vector<MemberLoad> sampleLoads()
{
    return { load("u-ana", "Ana Pérez", 2, 0, 1, LoadLevel::busy),
        load("u-bruno", "Bruno Díaz", 5, 1, 2, LoadLevel::saturated),
        load("u-carla", "Carla Méndez", 1, 0, 1, LoadLevel::free),
        load("u-luis", "Luis & Hijos", 0, 0, 0, LoadLevel::free) };
}

// Has the id and name of Ana in the sample team and tasks, so t1 and t6 count as this account's
// own.
Account sampleOwner()
{
    Account a;
    a.id = QStringLiteral("u-ana");
    a.displayName = QStringLiteral("Ana Pérez");
    a.role = QStringLiteral("owner");
    a.companyName = QStringLiteral("Panadería La Espiga");
    a.permissions = { QStringLiteral("tasks.manage"), QStringLiteral("tasks.team") };
    return a;
}

std::unique_ptr<ProviderContainer> taskContainer(const TaskScene &scene)
{
    using ListValue = TasksController::Value;
    // A failure wins over tasks when both are set, and with neither the list stays loading.
    ListValue list = scene.listFailure ? ListValue::failure(scene.listFailure)
        : scene.tasks                 ? ListValue::data(*scene.tasks)
                                      : ListValue::loading();
    // Copied because the lambdas below run later, when a provider is first read, and the scene may
    // be gone by then.
    const TeamData team = scene.team;
    const bool historyFails = scene.historyFails;
    return std::make_unique<ProviderContainer>(std::vector<Override> {
        overrideWithValue(tokenStoreProvider, std::shared_ptr<TokenStore>(std::make_shared<MemoryTokenStore>())),
        // Controllers that hold their state and never ask the service.
        overrideFamily(tasksControllerProvider,
            std::function<std::shared_ptr<TasksController>(Ref &, const TaskView &)>(
                [list](Ref &ref, const TaskView &view) { return std::make_shared<TasksController>(ref, view, list); })),
        overrideWith(teamControllerProvider,
            [team](Ref &ref) { return std::make_shared<TeamController>(ref, TeamController::Value::data(team)); }),
        overrideWithValue(workloadProvider, scene.loads),
        overrideFamily(taskDetailProvider,
            std::function<QCoro::Task<TaskDetail>(Ref, QString)>([historyFails](Ref, QString) -> QCoro::Task<TaskDetail> {
                // Thrown inside a coroutine, so the failure is kept in the task and reaches
                // whoever awaits it, as a failed request would.
                if (historyFails)
                    throw ApiFailure::serverUnavailable();
                TaskDetail d;
                // A fixed day, not tied to the now given to sampleTasks(): the events fall on 27
                // February, 1 March and 2 March 2026. They are the same for every task, since the
                // id is not used.
                const QDate today = QDate(2026, 3, 2);
                d.events = {
                    { QStringLiteral("created"), QString(), QStringLiteral("Ana Pérez"), QDateTime(today.addDays(-3), QTime(9, 12)) },
                    { QStringLiteral("reassigned"), QStringLiteral("Bruno Díaz"), QStringLiteral("Ana Pérez"),
                        QDateTime(today.addDays(-1), QTime(16, 40)) },
                    { QStringLiteral("status_changed"), QStringLiteral("En progreso"), QStringLiteral("Bruno Díaz"),
                        QDateTime(today, QTime(8, 5)) },
                };
                co_return d;
            })),
    });
}

} // namespace kivo::gallery
