// "/reminders": the caller's open reminders, create, done and cancel.
#include "AreaRegistry.h"
#include "TeamworkStore.h"

#include <QHttpServer>

namespace kivo::standin {

// Named, not anonymous: the areas compile several to a file.
namespace reminders_area {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponse::StatusCode;

// Takes out the first entry whose id matches and reports whether there was one. Both the done and
// the delete routes call it with the caller's own list, so the id of another person's reminder
// ends in false and their not_found answer.
bool remove(std::vector<Json> &list, const QString &id)
{
    for (auto it = list.begin(); it != list.end(); ++it)
        if (qtext((*it)["id"]) == id) {
            // erase invalidates the iterator, so the loop must end here and not step on.
            list.erase(it);
            return true;
        }
    return false;
}

void install(QHttpServer &server, StandinService &svc)
{
    server.route("/reminders", Method::Get, [&svc](const QHttpServerRequest &req) {
        const SampleAccount *a = svc.caller(req);
        if (!a)
            return StandinService::notAuthenticated();
        // auto makes a copy, so the sort below leaves the stored order alone. A caller without
        // reminders gets a new empty list from the lookup and the answer [].
        auto list = teamwork(svc).reminders[a->id];
        // Dereferencing without a check relies on every stored remind_at being readable: creation
        // refuses those that fromWire can't parse, and the sample data writes them with wire. A
        // new way of adding reminders must keep that rule.
        std::sort(list.begin(), list.end(), [](const Json &x, const Json &y) {
            return *fromWire(x["remind_at"]) < *fromWire(y["remind_at"]);
        });
        return StandinService::json(Json(list));
    });

    server.route("/reminders", Method::Post, [&svc](const QHttpServerRequest &req) {
        const SampleAccount *a = svc.caller(req);
        if (!a)
            return StandinService::notAuthenticated();
        const auto body = objectBody(req);
        static const std::set<std::string> repeats { "none", "daily", "weekly" };
        // value() gives null for a missing key, so each type test comes before the direct read of
        // the same key. A text of blanks alone is refused, yet an accepted text is stored
        // untrimmed. repeat has no default: leaving it out is an error, and "none" must be sent.
        if (!body || !body->value("text", Json()).is_string() || qtext((*body)["text"]).trimmed().isEmpty()
            || !fromWire(body->value("remind_at", Json())) || !body->value("repeat", Json()).is_string()
            || !repeats.count((*body)["repeat"].get<std::string>()))
            return StandinService::invalid(QStringLiteral("Revisa los datos del recordatorio."));
        TeamworkStore &s = teamwork(svc);
        Json r { { "id", text(s.newId("r-")) }, { "text", (*body)["text"] },
            { "remind_at", (*body)["remind_at"] }, { "repeat", (*body)["repeat"] } };
        s.reminders[a->id].push_back(r);
        return StandinService::json(r, Status::Created);
    });

    server.route(
        "/reminders/<arg>/done", Method::Post, [&svc](const QString &id, const QHttpServerRequest &req) {
            const SampleAccount *a = svc.caller(req);
            if (!a)
                return StandinService::notAuthenticated();
            // Done drops the entry just as delete does, whatever its repeat value; the two routes
            // differ in their success answer, an empty object here and no content there.
            if (!remove(teamwork(svc).reminders[a->id], id))
                return StandinService::error(Status::NotFound, QStringLiteral("not_found"),
                    QStringLiteral("El recordatorio ya no existe."));
            return StandinService::json(Json::object());
        });

    server.route(
        "/reminders/<arg>", Method::Delete, [&svc](const QString &id, const QHttpServerRequest &req) {
            const SampleAccount *a = svc.caller(req);
            if (!a)
                return StandinService::notAuthenticated();
            if (!remove(teamwork(svc).reminders[a->id], id))
                return StandinService::error(Status::NotFound, QStringLiteral("not_found"),
                    QStringLiteral("El recordatorio ya no existe."));
            return StandinService::noContent();
        });
}

// Built during static initialisation, which hands the area's name and install to the registrar
// before main runs.
const AreaRegistrar registrar("reminders", install);

} // namespace reminders_area

} // namespace kivo::standin
