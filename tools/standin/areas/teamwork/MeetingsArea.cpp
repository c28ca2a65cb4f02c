// "/meetings": upcoming and past lists, counters, and create, edit, cancel and respond.
#include "AreaRegistry.h"
#include "TeamworkStore.h"

#include <QHttpServer>
#include <QUrlQuery>

namespace kivo::standin {

// Named, not anonymous: the areas compile several to a file.
namespace meetings_area {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponse::StatusCode;

// The organizer is kept apart from the participants, so both places are checked.
bool involves(const Json &m, const QString &id)
{
    if (qtext(m["organizer"]["id"]) == id)
        return true;
    for (const Json &p : m["participants"])
        if (qtext(p["id"]) == id)
            return true;
    return false;
}

// The workspace check binds managers too: they see each meeting of their own workspace, others
// only those they organize or are invited to.
bool visibleTo(const Json &m, const SampleAccount &a)
{
    return qtext(m["company"]) == workspaceOf(a) && (managesPeople(a) || involves(m, a.id));
}

// Without a readable end, a meeting counts as one hour long: a start of 10:00 gives 11:00. The
// summary and the lists both rely on this, so they agree on when a meeting is over.
QDateTime endOf(const Json &m)
{
    if (const auto end = fromWire(m["ends_at"]))
        return *end;
    return fromWire(m["starts_at"]).value_or(QDateTime()).addSecs(3600);
}

// Works on a copy, so the stored meeting keeps its company, which visibleTo needs. The result
// depends on the account and must not be stored back.
Json present(const Json &m, const SampleAccount &a)
{
    Json out = m;
    out.erase("company");
    out["can_edit"] = managesPeople(a) || qtext(m["organizer"]["id"]) == a.id;
    out["my_response"] = nullptr;
    // A null response means no answer yet and goes out as "pending"; a viewer who is not invited
    // keeps the null set above.
    for (const Json &p : m["participants"])
        if (qtext(p["id"]) == a.id)
            out["my_response"] = p["response"].is_null() ? Json("pending") : p["response"];
    // The organizer gets no my_response key at all, even when also listed as a participant.
    if (qtext(m["organizer"]["id"]) == a.id)
        out.erase("my_response");
    return out;
}

// The pointer leads into the stored list, so writes through it change the store. Do not hold it
// across an insertion, which may move the elements.
Json *find(TeamworkStore &s, const QString &id)
{
    for (Json &m : s.meetings)
        if (qtext(m["id"]) == id)
            return &m;
    return nullptr;
}

// All checks come before the first write to m, so a false return leaves it untouched. Create and
// edit share this, hence an edit must also send title, start, participants and reminder. An id,
// status, organizer or company in the body is ignored.
bool apply(StandinService &svc, const SampleAccount &caller, Json &m, const Json &body)
{
    if (!body.contains("title") || !body["title"].is_string() || body["title"].get<std::string>().empty()
        || !fromWire(body.value("starts_at", Json())) || !body.contains("participant_ids")
        || !body["participant_ids"].is_array() || !body.value("reminder_minutes", Json()).is_number_integer())
        return false;
    if (!body.value("ends_at", Json()).is_null() && !fromWire(body["ends_at"]))
        return false;
    // Answers survive an edit: with u1 "accepted" and u2 stored, sending u1 and u3 keeps u1 as
    // "accepted", drops u2 and starts u3 at null.
    Json previous = m.value("participants", Json::array());
    Json people = Json::array();
    for (const Json &id : body["participant_ids"]) {
        const SampleAccount *a = svc.accountById(qtext(id));
        // One unknown id, or one from another workspace, rejects the whole body instead of being
        // dropped.
        if (!a || workspaceOf(*a) != workspaceOf(caller))
            return false;
        Json p { { "id", text(a->id) }, { "display_name", text(a->displayName) }, { "response", nullptr } };
        for (const Json &old : previous)
            if (old["id"] == p["id"])
                p["response"] = old["response"];
        people.push_back(p);
    }
    for (const char *key : { "title", "starts_at", "reminder_minutes" })
        m[key] = body[key];
    // A description or location that is not text becomes empty rather than failing the request. An
    // edit that leaves it out clears the old value.
    m["description"]
        = body.value("description", Json("")).is_string() ? body.value("description", Json("")) : Json("");
    m["ends_at"] = body.value("ends_at", Json(nullptr));
    m["modality"] = body.value("modality", Json("in_person")) == "virtual" ? "virtual" : "in_person";
    m["location"]
        = body.value("location", Json("")).is_string() ? body.value("location", Json("")) : Json("");
    m["participants"] = people;
    return true;
}

QHttpServerResponse missing()
{
    return StandinService::error(
        Status::NotFound, QStringLiteral("not_found"), QStringLiteral("La reunión ya no existe."));
}

void install(QHttpServer &server, StandinService &svc)
{
    server.route("/meetings/summary", Method::Get, [&svc](const QHttpServerRequest &req) {
        const SampleAccount *a = svc.caller(req);
        if (!a)
            return StandinService::notAuthenticated();
        bool ok = false;
        const int offset = req.query().queryItemValue(QStringLiteral("tz_offset_minutes")).toInt(&ok);
        if (!ok)
            return StandinService::invalid(QStringLiteral("Falta la zona horaria."));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // The caller's day is found by shifting UTC: at 02:00 UTC with an offset of -300 it is
        // 21:00 of the day before. Each start is shifted the same way below, so the two dates
        // compare.
        const QDate today = now.addSecs(qint64(offset) * 60).date();
        int upcoming = 0, todays = 0;
        for (const Json &m : teamwork(svc).meetings) {
            if (!visibleTo(m, *a) || m["status"] == "cancelled")
                continue;
            const QDateTime start = fromWire(m["starts_at"]).value_or(QDateTime()).toUTC();
            if (endOf(m) >= now)
                ++upcoming;
            if (start.addSecs(qint64(offset) * 60).date() == today)
                ++todays;
        }
        return StandinService::json(
            Json { { "upcoming", upcoming }, { "today", todays }, { "can_create", true } });
    });

    server.route("/meetings", Method::Get, [&svc](const QHttpServerRequest &req) {
        const SampleAccount *a = svc.caller(req);
        if (!a)
            return StandinService::notAuthenticated();
        const QString view = req.query().queryItemValue(QStringLiteral("view"));
        if (view != QLatin1String("upcoming") && view != QLatin1String("past"))
            return StandinService::invalid(QStringLiteral("Vista de reuniones desconocida."));
        const QDateTime now = QDateTime::currentDateTime();
        std::vector<Json> chosen;
        // Comparing the two booleans serves both views: a meeting not yet over matches "upcoming",
        // one that is over matches "past". A meeting in progress is therefore upcoming. Cancelled
        // ones stay in the lists, although the summary skips them.
        for (const Json &m : teamwork(svc).meetings)
            if (visibleTo(m, *a) && ((endOf(m) >= now) == (view == QLatin1String("upcoming"))))
                chosen.push_back(present(m, *a));
        std::sort(chosen.begin(), chosen.end(), [&](const Json &x, const Json &y) {
            const bool before = *fromWire(x["starts_at"]) < *fromWire(y["starts_at"]);
            return view == QLatin1String("upcoming") ? before : !before;
        });
        return StandinService::json(Json(chosen));
    });

    server.route("/meetings", Method::Post, [&svc](const QHttpServerRequest &req) {
        const SampleAccount *a = svc.caller(req);
        if (!a)
            return StandinService::notAuthenticated();
        TeamworkStore &s = teamwork(svc);
        Json m = Json::object();
        m["id"] = text(s.newId("m-"));
        m["status"] = "scheduled";
        m["company"] = text(workspaceOf(*a));
        m["organizer"]
            = { { "id", text(a->id) }, { "display_name", text(a->displayName) }, { "response", "accepted" } };
        // A refused body stores nothing, but the id taken above is used up.
        const auto body = objectBody(req);
        if (!body || !apply(svc, *a, m, *body))
            return StandinService::invalid(QStringLiteral("Revisa los datos de la reunión."));
        s.meetings.push_back(m);
        // The notices go out only after the meeting is stored. The two-argument arg fills both
        // places in one pass, so a "%1" inside a name or title stays as typed.
        for (const Json &p : m["participants"])
            s.notices[qtext(p["id"])].push_back({ { "id", text(s.newId("n-")) }, { "kind", "meeting" },
                { "title", "Nueva reunión" },
                { "body",
                    text(QStringLiteral("%1 te invita a «%2».").arg(a->displayName, qtext(m["title"]))) } });
        return StandinService::json(present(m, *a), Status::Created);
    });

    server.route("/meetings/<arg>", Method::Patch, [&svc](const QString &id, const QHttpServerRequest &req) {
        const SampleAccount *a = svc.caller(req);
        if (!a)
            return StandinService::notAuthenticated();
        Json *m = find(teamwork(svc), id);
        if (!m || !visibleTo(*m, *a))
            return missing();
        // Uses the same flag the client receives, so what is offered and what is allowed cannot
        // drift apart. It follows the visibility check, so a meeting the caller can't see is
        // answered as missing, not as forbidden.
        if (!present(*m, *a)["can_edit"].get<bool>())
            return StandinService::error(Status::Forbidden, QStringLiteral("forbidden"),
                QStringLiteral("Solo quien la organiza puede cambiar la reunión."));
        // The copy carries over id, status, organizer and company, which apply does not set, and
        // replaces the stored meeting only once the body is accepted.
        Json edited = *m;
        const auto body = objectBody(req);
        if (!body || !apply(svc, *a, edited, *body))
            return StandinService::invalid(QStringLiteral("Revisa los datos de la reunión."));
        *m = edited;
        return StandinService::json(present(*m, *a));
    });

    server.route(
        "/meetings/<arg>/cancel", Method::Post, [&svc](const QString &id, const QHttpServerRequest &req) {
            const SampleAccount *a = svc.caller(req);
            if (!a)
                return StandinService::notAuthenticated();
            Json *m = find(teamwork(svc), id);
            if (!m || !visibleTo(*m, *a))
                return missing();
            // Cancelling only changes the status; the meeting and its answers stay stored, and
            // cancelling again gives the same result.
            if (!present(*m, *a)["can_edit"].get<bool>())
                return StandinService::error(Status::Forbidden, QStringLiteral("forbidden"),
                    QStringLiteral("Solo quien la organiza puede cancelar la reunión."));
            (*m)["status"] = "cancelled";
            return StandinService::json(present(*m, *a));
        });

    server.route(
        "/meetings/<arg>/respond", Method::Post, [&svc](const QString &id, const QHttpServerRequest &req) {
            const SampleAccount *a = svc.caller(req);
            if (!a)
                return StandinService::notAuthenticated();
            Json *m = find(teamwork(svc), id);
            if (!m || !visibleTo(*m, *a))
                return missing();
            const auto body = objectBody(req);
            const Json response = body ? body->value("response", Json()) : Json();
            if (response != "accepted" && response != "declined")
                return StandinService::invalid(QStringLiteral("Respuesta desconocida."));
            // Being able to see the meeting is not enough: a manager or organizer who is not among
            // the participants ends at the refusal below.
            for (Json &p : (*m)["participants"])
                if (qtext(p["id"]) == a->id) {
                    p["response"] = response;
                    return StandinService::json(present(*m, *a));
                }
            return StandinService::error(Status::Forbidden, QStringLiteral("forbidden"),
                QStringLiteral("No estás invitado a esta reunión."));
        });
}

const AreaRegistrar registrar("meetings", install);

} // namespace meetings_area

} // namespace kivo::standin
