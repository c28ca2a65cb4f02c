// "/tasks": lists by view, counters, workload, detail and the four changes.
#include "AreaRegistry.h"
#include "TeamworkStore.h"

#include <QHttpServer>
#include <QUrlQuery>

namespace kivo::standin {

// Named, not anonymous: the areas compile several to a file.
namespace tasks_area {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponse::StatusCode;

// Compares ids, not names, so a changed display name doesn't affect who counts as assigned.
bool assignedTo(const Json &task, const QString &id)
{
    for (const Json &a : task["assignees"])
        if (qtext(a["id"]) == id)
            return true;
    return false;
}

// Decides which tasks a caller can learn about. The workspace test comes first, so a manager's
// wider sight ends at their own workspace. Within it, others see a task when they are assigned to
// it or created it.
bool visibleTo(const Json &task, const SampleAccount &a)
{
    if (qtext(task["company"]) != workspaceOf(a))
        return false;
    return managesPeople(a) || assignedTo(task, a.id) || qtext(task["created_by"]) == a.id;
}

// Picks tasks by view name, without looking at visibility; callers combine it with visibleTo.
// "priority" and "mine" leave out completed tasks, so a finished high-priority task shows under
// "all" and "completed" alone.
bool inView(const Json &task, const QString &view, const SampleAccount &a)
{
    const std::string status = task["status"];
    if (view == QLatin1String("pending"))
        return status != "completed";
    if (view == QLatin1String("completed"))
        return status == "completed";
    if (view == QLatin1String("priority"))
        return task["priority"] == "high" && status != "completed";
    if (view == QLatin1String("mine"))
        return assignedTo(task, a.id) && status != "completed";
    // "all" ends here, and so would an unknown name. The list route therefore checks the name
    // against its own set before calling.
    return true;
}

// The task as the client reads it, with what this caller may do.
Json present(const Json &task, const SampleAccount &a)
{
    // Copies chosen keys, which keeps company, created_by and events out of the answer. The detail
    // route adds events back itself.
    Json t = Json::object();
    for (const char *key : { "id", "title", "description", "priority", "status", "due_at", "assignees" })
        t[key] = task[key];
    // The edit and delete routes read this flag to enforce the rule, and the status route reads
    // the next one, so changing either expression changes permissions as well as what the client
    // shows. A creator who isn't assigned may edit but not change the status; a plain assignee has
    // it the other way round.
    t["can_edit"] = managesPeople(a) || qtext(task["created_by"]) == a.id;
    t["can_change_status"] = managesPeople(a) || assignedTo(task, a.id);
    return t;
}

// Returns a pointer into the stored vector, so writes through it change the task itself. It holds
// until a task is added or erased. Visibility isn't checked here; each caller must do that.
Json *find(TeamworkStore &s, const QString &id)
{
    for (Json &t : s.tasks)
        if (qtext(t["id"]) == id)
            return &t;
    return nullptr;
}

// Applies a draft body; nothing is changed when it is malformed.
bool apply(StandinService &svc, const SampleAccount &caller, Json &task, const Json &body)
{
    // Used for both creating and editing. All checks, the assignee lookup included, finish before
    // the first write to the task, which is what lets a false result mean that nothing changed.
    static const std::set<std::string> priorities { "low", "medium", "high" };
    if (!body.contains("title") || !body["title"].is_string() || body["title"].get<std::string>().empty()
        || !body.contains("priority") || !body["priority"].is_string() || !priorities.count(body["priority"])
        || !body.contains("assignee_ids") || !body["assignee_ids"].is_array())
        return false;
    // A missing or null due_at is accepted and means no due date; any other value must parse,
    // since the workload and report code reads it back with fromWire.
    if (body.contains("due_at") && !body["due_at"].is_null() && !fromWire(body["due_at"]))
        return false;
    // Names are taken from the accounts, not from the body. One id that is unknown or belongs to
    // another workspace refuses the whole draft, so assignees stay within the caller's workspace.
    Json assignees = Json::array();
    for (const Json &id : body["assignee_ids"]) {
        const SampleAccount *a = svc.accountById(qtext(id));
        if (!a || workspaceOf(*a) != workspaceOf(caller))
            return false;
        assignees.push_back({ { "id", text(a->id) }, { "display_name", text(a->displayName) } });
    }
    // Both flags must be worked out before the fields are overwritten. A new task has neither key
    // yet, so creation yields no change events. The arrays are compared in order: the same two
    // people swapped round count as reassigned.
    const bool reassigned = task.contains("assignees") && task["assignees"] != assignees;
    const bool reprioritised = task.contains("priority") && task["priority"] != body["priority"];
    task["title"] = body["title"];
    // A description that is missing or not a string becomes empty text instead of refusing the
    // draft.
    task["description"]
        = body.value("description", Json("")).is_string() ? body.value("description", Json("")) : Json("");
    task["priority"] = body["priority"];
    // An edit replaces the whole draft: leaving due_at out clears a date set earlier, and the
    // description behaves likewise.
    task["due_at"] = body.value("due_at", Json(nullptr));
    task["assignees"] = assignees;
    // Taken once, so that a change of both priority and assignees records two events with the same
    // moment.
    const std::string now = wire(QDateTime::currentDateTime());
    const std::string actor = text(caller.displayName);
    if (reprioritised)
        task["events"].push_back({ { "kind", "priority_changed" }, { "detail", task["priority"] },
            { "actor_name", actor }, { "created_at", now } });
    // Removing everybody records no event, as there is no name to put in detail. With several
    // assignees the event names the first one.
    if (reassigned && !assignees.empty())
        task["events"].push_back({ { "kind", "reassigned" }, { "detail", assignees[0]["display_name"] },
            { "actor_name", actor }, { "created_at", now } });
    return true;
}

void install(QHttpServer &server, StandinService &svc)
{
    // The router tries rules in the order they were added, and <arg> would match "summary" or
    // "workload" too. These fixed GET paths therefore have to be registered before "/tasks/<arg>".
    server.route("/tasks/summary", Method::Get, [&svc](const QHttpServerRequest &req) {
        const SampleAccount *a = svc.caller(req);
        if (!a)
            return StandinService::notAuthenticated();
        Json answer = Json::object();
        // Each view is counted in its own pass with the same two tests as the list route, so a
        // counter equals the length of the matching list. A task can count several times: an open,
        // high-priority one assigned to the caller adds to all, pending, priority and mine.
        for (const char *view : { "all", "pending", "completed", "priority", "mine" }) {
            int n = 0;
            for (const Json &t : teamwork(svc).tasks)
                if (visibleTo(t, *a) && inView(t, QString::fromLatin1(view), *a))
                    ++n;
            answer[view] = n;
        }
        answer["can_create"] = true;
        return StandinService::json(answer);
    });

    server.route("/tasks/workload", Method::Get, [&svc](const QHttpServerRequest &req) {
        const SampleAccount *a = svc.caller(req);
        if (!a)
            return StandinService::notAuthenticated();
        const QDateTime now = QDateTime::currentDateTime();
        Json answer = Json::array();
        // Members without open tasks get a row too, with zeros and the level "free".
        for (const SampleAccount *m : workspaceMembers(svc, *a)) {
            int open = 0, overdue = 0, soon = 0;
            for (const Json &t : teamwork(svc).tasks) {
                // A task with two assignees counts in full for both of them.
                if (!assignedTo(t, m->id) || t["status"] == "completed")
                    continue;
                ++open;
                // Overdue and soon exclude each other. A task due exactly now is soon, one due
                // exactly seven days from now is neither, and one without a date adds to open
                // alone.
                if (const auto due = fromWire(t["due_at"])) {
                    if (*due < now)
                        ++overdue;
                    else if (*due < now.addDays(7))
                        ++soon;
                }
            }
            // The level depends on the open count only: 0 or 1 is free, 2 to 4 busy, 5 or more
            // saturated. In the sample data Bruno has t-1, t-5, t-6, t-9 and t-10 open, which
            // makes 5 and so saturated; Carla has t-2 and t-5 and is busy.
            answer.push_back({ { "user_id", text(m->id) }, { "display_name", text(m->displayName) },
                { "open", open }, { "overdue", overdue }, { "due_soon", soon },
                { "level", open >= 5 ? "saturated" : (open >= 2 ? "busy" : "free") } });
        }
        return StandinService::json(answer);
    });

    server.route("/tasks", Method::Get, [&svc](const QHttpServerRequest &req) {
        const SampleAccount *a = svc.caller(req);
        if (!a)
            return StandinService::notAuthenticated();
        // Without a view parameter this is empty, which isn't in the list, so the request is
        // refused instead of falling back to "all".
        const QString view = req.query().queryItemValue(QStringLiteral("view"));
        static const QStringList views { "all", "pending", "completed", "priority", "mine" };
        if (!views.contains(view))
            return StandinService::invalid(QStringLiteral("Vista de tareas desconocida."));
        Json answer = Json::array();
        for (const Json &t : teamwork(svc).tasks)
            if (visibleTo(t, *a) && inView(t, view, *a))
                answer.push_back(present(t, *a));
        return StandinService::json(answer);
    });

    server.route("/tasks", Method::Post, [&svc](const QHttpServerRequest &req) {
        const SampleAccount *a = svc.caller(req);
        if (!a)
            return StandinService::notAuthenticated();
        const auto body = objectBody(req);
        TeamworkStore &s = teamwork(svc);
        // The server sets these fields from the caller and never reads them from the body. apply
        // fills in the rest, and events has to exist before it because apply appends to that
        // array.
        Json t = Json::object();
        t["id"] = text(s.newId("t-"));
        t["status"] = "pending";
        t["company"] = text(workspaceOf(*a));
        t["created_by"] = text(a->id);
        t["events"] = Json::array({ { { "kind", "created" }, { "detail", "" },
            { "actor_name", text(a->displayName) }, { "created_at", wire(QDateTime::currentDateTime()) } } });
        // The task is still a local value here, so a refused body leaves the store as it was.
        if (!body || !apply(svc, *a, t, *body))
            return StandinService::invalid(QStringLiteral("Revisa los datos de la tarea."));
        s.tasks.push_back(t);
        return StandinService::json(present(t, *a), Status::Created);
    });

    server.route("/tasks/<arg>", Method::Get, [&svc](const QString &id, const QHttpServerRequest &req) {
        const SampleAccount *a = svc.caller(req);
        if (!a)
            return StandinService::notAuthenticated();
        // A task the caller may not see gets the same answer as one that doesn't exist, so the
        // answer doesn't reveal that the id is in use.
        Json *t = find(teamwork(svc), id);
        if (!t || !visibleTo(*t, *a))
            return StandinService::error(
                Status::NotFound, QStringLiteral("not_found"), QStringLiteral("La tarea ya no existe."));
        Json answer = present(*t, *a);
        answer["events"] = (*t)["events"];
        return StandinService::json(answer);
    });

    server.route("/tasks/<arg>", Method::Patch, [&svc](const QString &id, const QHttpServerRequest &req) {
        const SampleAccount *a = svc.caller(req);
        if (!a)
            return StandinService::notAuthenticated();
        Json *t = find(teamwork(svc), id);
        if (!t || !visibleTo(*t, *a))
            return StandinService::error(
                Status::NotFound, QStringLiteral("not_found"), QStringLiteral("La tarea ya no existe."));
        // Reached only for a visible task, so forbidden tells the caller nothing new about its
        // existence. An assignee who neither manages people nor created the task ends here.
        if (!present(*t, *a)["can_edit"].get<bool>())
            return StandinService::error(Status::Forbidden, QStringLiteral("forbidden"),
                QStringLiteral("No puedes editar esta tarea."));
        // The edit is made on a copy that replaces the stored task once apply has accepted it.
        Json edited = *t;
        const auto body = objectBody(req);
        if (!body || !apply(svc, *a, edited, *body))
            return StandinService::invalid(QStringLiteral("Revisa los datos de la tarea."));
        *t = edited;
        return StandinService::json(present(*t, *a));
    });

    server.route(
        "/tasks/<arg>/status", Method::Post, [&svc](const QString &id, const QHttpServerRequest &req) {
            const SampleAccount *a = svc.caller(req);
            if (!a)
                return StandinService::notAuthenticated();
            Json *t = find(teamwork(svc), id);
            if (!t || !visibleTo(*t, *a))
                return StandinService::error(
                    Status::NotFound, QStringLiteral("not_found"), QStringLiteral("La tarea ya no existe."));
            const auto body = objectBody(req);
            // Serves twice: its keys are the accepted statuses, and its values are the words
            // stored in the event's detail. A new status needs an entry here.
            static const std::map<std::string, const char *> labels { { "pending", "Pendiente" },
                { "in_progress", "En progreso" }, { "completed", "Completada" } };
            if (!body || !(*body).contains("status") || !(*body)["status"].is_string()
                || !labels.count((*body)["status"].get<std::string>()))
                return StandinService::invalid(QStringLiteral("Estado de tarea desconocido."));
            // Checked after the body, so an unknown status gets the invalid answer even from a
            // caller who couldn't change it.
            if (!present(*t, *a)["can_change_status"].get<bool>())
                return StandinService::error(Status::Forbidden, QStringLiteral("forbidden"),
                    QStringLiteral("No puedes cambiar el estado de esta tarea."));
            (*t)["status"] = (*body)["status"];
            (*t)["events"].push_back({ { "kind", "status_changed" },
                { "detail", labels.at((*body)["status"]) }, { "actor_name", text(a->displayName) },
                { "created_at", wire(QDateTime::currentDateTime()) } });
            return StandinService::json(present(*t, *a));
        });

    server.route("/tasks/<arg>", Method::Delete, [&svc](const QString &id, const QHttpServerRequest &req) {
        const SampleAccount *a = svc.caller(req);
        if (!a)
            return StandinService::notAuthenticated();
        auto &tasks = teamwork(svc).tasks;
        for (auto it = tasks.begin(); it != tasks.end(); ++it) {
            // An invisible match is skipped like a different id, so the loop runs out and answers
            // not_found, as the other task routes do.
            if (qtext((*it)["id"]) != id || !visibleTo(*it, *a))
                continue;
            if (!present(*it, *a)["can_edit"].get<bool>())
                return StandinService::error(Status::Forbidden, QStringLiteral("forbidden"),
                    QStringLiteral("No puedes borrar esta tarea."));
            // The iterator is invalid after this, which is why the handler returns straight away.
            tasks.erase(it);
            return StandinService::noContent();
        }
        return StandinService::error(
            Status::NotFound, QStringLiteral("not_found"), QStringLiteral("La tarea ya no existe."));
    });
}

// Constructed before main, so the area is handed over without any call to install by name
// elsewhere in this code.
const AreaRegistrar registrar("tasks", install);

} // namespace tasks_area

} // namespace kivo::standin
