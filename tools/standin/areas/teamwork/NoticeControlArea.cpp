// "/_standin/notices": a control route outside the API that makes new work for an account, so that
// the assistant's notices can be tried by hand (see the README) and tested end to end. It adds a
// pending notification, an assigned task, an upcoming meeting or an unread message.
#include "AreaRegistry.h"
#include "TeamworkStore.h"

#include <QHttpServer>

namespace kivo::standin {

// Named, not anonymous: the areas compile several to a file.
namespace notice_control_area {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponse::StatusCode;

// The short form stored for a task's assignee and, with a response added, for a meeting's
// organizer.
Json person(const SampleAccount &a)
{
    return Json { { "id", text(a.id) }, { "display_name", text(a.displayName) } };
}

// The text under key, or the fallback when absent; nothing when present but not a text.
std::optional<QString> textField(const Json &body, const char *key, const QString &fallback = {})
{
    // An explicit null counts as absent and takes the fallback. The empty optional is kept for a
    // wrong type, so callers can tell a field left out from one that is not text.
    const auto it = body.find(key);
    if (it == body.end() || it->is_null())
        return fallback;
    if (!it->is_string())
        return std::nullopt;
    return qtext(*it);
}

// The account to act for is named in the body, not taken from a session. One call makes one item
// in the store that the other teamwork routes read, so it shows up there at once.
void install(QHttpServer &server, StandinService &svc)
{
    server.route("/_standin/notices", Method::Post, [&svc](const QHttpServerRequest &req) {
        const auto body = objectBody(req);
        if (!body)
            return StandinService::invalid(QStringLiteral("El cuerpo debe ser un objeto JSON."));
        SampleAccount *a = svc.accountByIdentifier(textField(*body, "account").value_or(QString()));
        if (!a)
            return StandinService::error(
                Status::NotFound, QStringLiteral("not_found"), QStringLiteral("No existe esa cuenta."));
        // Left out of the check for texts below: a missing source is an empty text and a wrong
        // type is an empty optional. Neither equals a known origin, so both end in the last
        // branch, which lists the valid ones.
        const auto source = textField(*body, "source");
        const auto title = textField(*body, "title", QStringLiteral("Aviso de prueba"));
        const auto message = textField(*body, "body", QStringLiteral("Creado desde el stand-in."));
        const auto kind = textField(*body, "kind", QStringLiteral("reminder"));
        const auto priority = textField(*body, "priority", QStringLiteral("medium"));
        if (!title || !message || !kind || !priority)
            return StandinService::invalid(QStringLiteral("Los campos deben ser textos."));
        // Checked for each source, although only a task stores the priority; a bad one also
        // refuses a message or a meeting.
        if (*priority != QLatin1String("low") && *priority != QLatin1String("medium")
            && *priority != QLatin1String("high"))
            return StandinService::invalid(QStringLiteral("La prioridad es low, medium o high."));
        TeamworkStore &s = teamwork(svc);
        const QDateTime now = QDateTime::currentDateTime();
        QString id;
        if (source == QLatin1String("notification")) {
            id = s.newId("n-");
            // Filed under the account's id, which is where the notifications list looks.
            s.notices[a->id].push_back({ { "id", text(id) }, { "kind", text(*kind) }, { "title", text(*title) },
                { "body", text(*message) } });
        } else if (source == QLatin1String("task")) {
            id = s.newId("t-");
            // The account is both creator and only assignee. The company ties the task to the
            // account's workspace.
            Json t { { "id", text(id) }, { "title", text(*title) }, { "description", text(*message) },
                { "priority", text(*priority) }, { "status", "pending" }, { "due_at", nullptr },
                { "assignees", Json::array({ person(*a) }) }, { "company", text(workspaceOf(*a)) },
                { "created_by", text(a->id) }, { "events", Json::array() } };
            t["events"].push_back({ { "kind", "created" }, { "detail", "" },
                { "actor_name", text(a->displayName) }, { "created_at", wire(now) } });
            s.tasks.push_back(t);
        } else if (source == QLatin1String("meeting")) {
            id = s.newId("m-");
            // At 09:00 this gives a meeting from 11:00 to 11:30, late enough to count as upcoming
            // and for its 15-minute reminder to lie ahead.
            const QDateTime start = now.addSecs(2 * 3600);
            Json organizer = person(*a);
            organizer["response"] = "accepted";
            // The participants are empty, so it is the organizer entry that makes the meeting
            // visible to an account that does not manage people.
            s.meetings.push_back({ { "id", text(id) }, { "title", text(*title) }, { "description", text(*message) },
                { "starts_at", wire(start) }, { "ends_at", wire(start.addSecs(1800)) }, { "modality", "in_person" },
                { "location", "Oficina" }, { "status", "scheduled" }, { "reminder_minutes", 15 },
                { "organizer", organizer }, { "participants", Json::array() },
                { "company", text(workspaceOf(*a)) } });
        } else if (source == QLatin1String("message")) {
            // The sender is the first other member of the workspace. An account alone in its
            // workspace is refused before an id is taken, since a message needs a colleague at the
            // other end.
            const SampleAccount *from = nullptr;
            for (const SampleAccount *m : workspaceMembers(svc, *a))
                if (m->id != a->id) {
                    from = m;
                    break;
                }
            if (!from)
                return StandinService::invalid(QStringLiteral("La cuenta no tiene compañeros que le escriban."));
            id = s.newId("c-");
            // A null read_at makes it count as unread for the account until the thread is marked
            // as read.
            s.messages.push_back({ { "id", text(id) }, { "from", text(from->id) }, { "to", text(a->id) },
                { "body", text(*message) }, { "created_at", wire(now) }, { "read_at", nullptr },
                { "has_photo", false } });
        } else {
            return StandinService::invalid(
                QStringLiteral("El origen es notification, task, meeting o message."));
        }
        // Reached only when a branch has stored something, so id names the new item; its prefix
        // tells the kind, such as "t-" for a task.
        return StandinService::json(Json { { "id", text(id) } }, Status::Created);
    });
}

const AreaRegistrar registrar("standin-notices", install);

} // namespace notice_control_area

} // namespace kivo::standin
