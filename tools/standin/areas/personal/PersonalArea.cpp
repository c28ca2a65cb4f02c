// "/personal": the calendar, notes, habits, goals and routines of a personal space, seeded for
// Elena and for Ana's linked personal space. Habits are "done today" by the caller's own day, from
// the tz_offset_minutes it sends.
#include "AreaRegistry.h"
#include "areas/teamwork/TeamworkStore.h"

#include "core/json/JsonReader.h"

#include <QHttpServer>

#include <map>

namespace kivo::standin {

// Named, not anonymous: the areas compile several to a file.
namespace personal_area {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponse::StatusCode;

// A habit and its history. The history stays apart because "done today" depends on the caller's
// offset and so cannot be stored as one value.
struct HabitEntry
{
    Json record; // without "done_today"
    // Stored as moments rather than dates, so the same check can fall on different days for
    // different offsets.
    std::vector<QDateTime> checks; // UTC moments of each check
};

// The lists of one account, in the order they were added, except that reading the events sorts
// them in place. The four plain Json lists share listRoutes through pointers to these members;
// habits has another element type and gets its own routes.
struct Space
{
    std::vector<Json> events;
    std::vector<Json> notes;
    std::vector<HabitEntry> habits;
    std::vector<Json> goals;
    std::vector<Json> routines;
};

struct PersonalStore
{
    std::map<QString, Space> spaces; // account id -> its space
    // Shared by all prefixes and raised before use: a new event may be e-5001 and the note after
    // it no-5002. Starting at 5000 keeps clear of the seeded ids.
    int next = 5000;
    QString newId(const char *prefix) { return QString::fromLatin1(prefix) + QString::number(++next); }
};

// The start goes through wire(), and sortEvents later reads it back with fromWire.
Json event(const char *id, const char *title, const char *kind, const QDateTime &start)
{
    return Json { { "id", id }, { "title", title }, { "kind", kind }, { "starts_at", wire(start) } };
}

Json note(const char *id, const char *title, const char *body)
{
    return Json { { "id", id }, { "title", title }, { "body", body } };
}

// With doneToday the habit gets a check at the moment of seeding, so it stops counting as done
// once the caller's day changes.
HabitEntry habit(const char *id, const char *name, const char *frequency, bool active, bool doneToday)
{
    HabitEntry h { Json { { "id", id }, { "name", name }, { "frequency", frequency }, { "active", active } },
        {} };
    if (doneToday)
        h.checks.push_back(QDateTime::currentDateTimeUtc());
    return h;
}

// The target is Json, not a string, so that it can also be null for a goal without a date.
Json goal(const char *id, const char *title, Json target, bool done)
{
    return Json { { "id", id }, { "title", title }, { "target_date", std::move(target) }, { "done", done } };
}

// Days run from 1 to 7, with 6 for Saturday as in the market sample; the same range is enforced
// when a routine is posted.
Json routine(const char *id, const char *name, std::vector<int> days, const char *at)
{
    return Json { { "id", id }, { "name", name }, { "days", days }, { "at_time", at } };
}

// Places the samples around the current date, so that a calendar opened on any day has entries in
// this month and the next.
void seed(PersonalStore &s)
{
    const QDate today = QDate::currentDate();
    // Counting from the first of the month keeps the month arithmetic exact; from the 31st, adding
    // a month could be clipped to a shorter one. An offset of 2 days means the 3rd.
    const QDate month(today.year(), today.month(), 1);
    const QDate nextMonth = month.addMonths(1);
    // Gives a moment in the server's local time, not UTC.
    const auto on = [](const QDate &d, int h, int m) { return QDateTime(d, QTime(h, m)); };
    const auto date = [](const QDate &d) { return text(dateToWire(d)); };

    Space &elena = s.spaces[QStringLiteral("u-elena")];
    elena.events = {
        event("e-1", "Reunión con la gestora", "event", on(month.addDays(2), 10, 0)),
        event("e-2", "Clase de yoga", "event", on(today, 18, 30)),
        event("e-3", "Repaso de contabilidad", "study", on(today.addDays(2), 17, 0)),
        event("e-4", "Cena con Lucía", "event", on(today.addDays(5), 21, 0)),
        event("e-5", "Examen de inglés B2", "study", on(today.addDays(9), 9, 0)),
        event("e-6", "Revisión del coche", "event", on(nextMonth.addDays(3), 8, 30)),
        event("e-7", "Repaso de inglés: redacción", "study", on(nextMonth.addDays(10), 19, 0)),
        event("e-8", "Cumpleaños de Marta", "event", on(nextMonth.addDays(17), 20, 0)),
    };
    elena.notes = {
        note("no-1", "Lista de la compra", "Leche de avena, tomates, pan integral y café."),
        note("no-2", "Ideas para la web",
            "Una página con los precios de temporada.\nFotos nuevas de las tartas de boda."),
        note("no-3", "Llamar al fontanero", ""),
    };
    elena.habits = {
        habit("h-1", "Beber dos litros de agua", "daily", true, true),
        habit("h-2", "Leer veinte minutos", "daily", true, false),
        habit("h-3", "Salir a correr", "weekly", false, false),
        habit("h-4", "Meditar antes de dormir", "daily", false, true),
    };
    // The four goals cover the forms a target can take: a plain date, null, a full moment and no
    // key at all. The erase below acts on the last element, so g-4 has to stay at the end.
    elena.goals = {
        goal("g-1", "Ahorrar para las vacaciones", date(nextMonth.addMonths(4)), false),
        goal("g-2", "Terminar el curso de Excel", nullptr, true),
        goal("g-3", "Aprobar el B2 de inglés", wire(on(today.addDays(9), 9, 0)), false),
        goal("g-4", "Abrir la tienda en línea", Json(), false),
    };
    elena.goals.back().erase("target_date"); // the service leaves it out when none was set
    elena.routines = {
        routine("ro-1", "Gimnasio", { 1, 3, 5 }, "07:30"),
        routine("ro-2", "Clase de inglés", { 2, 4 }, "19:00"),
        routine("ro-3", "Limpieza de casa", { 6 }, "10:00"),
        routine("ro-4", "Llamar a los abuelos", { 7 }, "12:00"),
    };

    // A space of its own, under an id distinct from "u-ana".
    Space &ana = s.spaces[QStringLiteral("u-ana-personal")];
    // Not in order of time: e-23 is today but follows one in the next month. Reading the list
    // sorts it.
    ana.events = {
        event("e-20", "Repaso de contabilidad", "study", on(today.addDays(1), 20, 0)),
        event("e-21", "Cumpleaños de mamá", "event", on(today.addDays(6), 14, 0)),
        event("e-22", "Dentista", "event", on(nextMonth.addDays(6), 17, 30)),
        event("e-23", "Clase de natación", "event", on(today, 19, 0)),
        event("e-24", "Curso de gestión de costes", "study", on(today.addDays(3), 18, 30)),
        event("e-25", "Cena con Javier", "event", on(nextMonth.addDays(12), 21, 0)),
    };
    ana.notes = {
        note("no-20", "Regalo para mamá", "Un pañuelo de seda o entradas para el teatro."),
        note("no-21", "Libros pendientes", ""),
        note("no-22", "Vacaciones de verano", "Mirar casas rurales en Asturias para la segunda semana de agosto."),
    };
    ana.habits = {
        habit("h-20", "Caminar treinta minutos", "daily", true, false),
        habit("h-21", "Repasar las cuentas de casa", "weekly", true, true),
        habit("h-22", "Estiramientos por la mañana", "daily", false, false),
    };
    ana.goals = {
        goal("g-20", "Aprender a nadar", date(nextMonth.addMonths(2)), false),
        goal("g-21", "Ordenar el trastero", nullptr, true),
    };
    ana.routines = {
        routine("ro-20", "Pilates", { 2, 4 }, "20:00"),
        routine("ro-21", "Mercado del sábado", { 6 }, "09:30"),
    };
}

// Seeds on the first call, so the sample dates are counted from that day and do not move if the
// process keeps running past midnight.
PersonalStore &store()
{
    static PersonalStore s;
    static bool seeded = false;
    if (!seeded) {
        // Set before seeding, so a call to store() from within seed would not start it again.
        seeded = true;
        seed(s);
    }
    return s;
}

// For a caller who is known but lacks the permission; an unknown caller gets the notAuthenticated
// answer instead.
QHttpServerResponse forbidden()
{
    return StandinService::error(
        Status::Forbidden, QStringLiteral("forbidden"), QStringLiteral("Disponible solo en el espacio personal."));
}

// Shared by the deletions and by the changes to notes, goals and habits when the id is not in the
// caller's own space.
QHttpServerResponse notFound()
{
    return StandinService::error(Status::NotFound, QStringLiteral("not_found"), QStringLiteral("Ya no existe."));
}

// The caller's personal space, or nothing when the caller may not use one.
Space *spaceOf(StandinService &svc, const QHttpServerRequest &req, std::optional<QHttpServerResponse> &refusal)
{
    // Whenever the result is null, refusal has been filled, which is what lets the handlers
    // dereference it without a check. A new way out of this function must keep to that.
    const SampleAccount *a = svc.caller(req);
    if (!a) {
        refusal = StandinService::notAuthenticated();
        return nullptr;
    }
    if (!a->permissions.contains(QStringLiteral("personal.tools"))) {
        refusal = forbidden();
        return nullptr;
    }
    // Creates an empty space on first use, so a permitted account without samples gets empty lists
    // rather than an error. The pointer stays valid when other spaces are added, as map elements
    // do not move.
    return &store().spaces[a->id];
}

// Minutes to add to UTC, so 120 means two hours ahead. A missing or non-numeric value gives
// nothing, as does one outside -840 to 840; both ends are allowed.
std::optional<int> offsetOf(const QHttpServerRequest &req)
{
    bool ok = false;
    const int offset = req.query().queryItemValue(QStringLiteral("tz_offset_minutes")).toInt(&ok);
    if (!ok || offset < -14 * 60 || offset > 14 * 60)
        return std::nullopt;
    return offset;
}

// Shifts now and each check by the offset and compares dates. A check at 22:30 UTC with offset 120
// falls at 00:30 on the next day, so at 08:00 UTC that day it counts as done; with offset 0 it
// belongs to the day before. Weekly habits are judged by the day too.
bool doneToday(const HabitEntry &h, int offset)
{
    const QDate today = QDateTime::currentDateTimeUtc().addSecs(qint64(offset) * 60).date();
    for (const QDateTime &c : h.checks)
        if (c.addSecs(qint64(offset) * 60).date() == today)
            return true;
    return false;
}

// True for a string that has 1 to max characters after trimming; a missing key or another type
// gives false. It only tests: the routes store the text as sent, outer spaces included.
bool nonBlank(const Json &body, const char *key, int max = 200)
{
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string())
        return false;
    const QString s = qtext(*it).trimmed();
    // Counted in UCS-4 because an emoji takes two units in a QString and would otherwise count
    // twice.
    return !s.isEmpty() && s.toUcs4().size() <= max; // counted in characters, as typed
}

// Returns whether something was removed, which the route turns into its answer. It leaves straight
// after the erase, since the iterator is no longer valid.
bool removeById(std::vector<Json> &list, const QString &id)
{
    for (auto it = list.begin(); it != list.end(); ++it)
        if (qtext((*it)["id"]) == id) {
            list.erase(it);
            return true;
        }
    return false;
}

// The pointer leads into the vector, so it must be used before anything is added or removed.
Json *findById(std::vector<Json> &list, const QString &id)
{
    for (Json &j : list)
        if (qtext(j["id"]) == id)
            return &j;
    return nullptr;
}

// The length check insists on two-digit hours: "07:30" passes, "7:30" does not. "24:00" has the
// right length but is no valid time.
bool validTime(const QString &t)
{
    return t.size() == 5 && QTime::fromString(t, QStringLiteral("HH:mm")).isValid();
}

// The calendar in order of start, whatever order the events were added in.
void sortEvents(std::vector<Json> &events)
{
    // Both results of fromWire are dereferenced unchecked, so each stored start has to be
    // parseable. Seeding writes it with wire() and the POST rule tests it first; a new way to add
    // events must do the same. Events with equal starts keep their order.
    std::stable_sort(events.begin(), events.end(),
        [](const Json &x, const Json &y) { return *fromWire(x["starts_at"]) < *fromWire(y["starts_at"]); });
}

// Installs GET and POST on "/personal/<name>" and DELETE on "/personal/<name>/<id>" for a plain list.
template<typename Make>
void listRoutes(QHttpServer &server, StandinService &svc, const char *name, std::vector<Json> Space::*list,
    const char *idPrefix, Make make)
{
    // Only the path is built from name; the handlers do not keep it. They do keep idPrefix as a
    // bare pointer, so it must be a string that lives as long as the server, such as a literal.
    const QString path = QStringLiteral("/personal/") + QLatin1String(name);
    server.route(path, Method::Get, [&svc, list](const QHttpServerRequest &req) {
        std::optional<QHttpServerResponse> refusal;
        Space *space = spaceOf(svc, req, refusal);
        if (!space)
            return std::move(*refusal);
        // The list pointer is the one thing that tells the calendar apart; the other lists are
        // returned in the order they were added.
        if (list == &Space::events)
            sortEvents(space->events);
        return StandinService::json(Json(space->*list));
    });
    server.route(path, Method::Post, [&svc, list, idPrefix, make](const QHttpServerRequest &req) {
        std::optional<QHttpServerResponse> refusal;
        Space *space = spaceOf(svc, req, refusal);
        if (!space)
            return std::move(*refusal);
        // make is the rule of the particular list: it returns the fields to store, or nothing when
        // they are not acceptable. An unreadable body and a refused one get the same answer.
        const auto body = objectBody(req);
        std::optional<Json> made = body ? make(*body) : std::nullopt;
        if (!made)
            return StandinService::invalid(QStringLiteral("Revisa los datos e inténtalo de nuevo."));
        (*made)["id"] = text(store().newId(idPrefix));
        // "id" goes first, as the service writes it.
        Json record { { "id", (*made)["id"] } };
        // Copies what make returned, not the request, so unknown fields sent by the client are not
        // stored.
        for (auto &[k, v] : made->items())
            if (k != "id")
                record[k] = v;
        (space->*list).push_back(record);
        // Returns the full record, so the caller learns the id it needs for a later deletion.
        return StandinService::json(record, Status::Created);
    });
    server.route(path + QStringLiteral("/<arg>"), Method::Delete,
        [&svc, list](const QString &id, const QHttpServerRequest &req) {
            std::optional<QHttpServerResponse> refusal;
            Space *space = spaceOf(svc, req, refusal);
            if (!space)
                return std::move(*refusal);
            // A second deletion of the same id finds nothing and gets the not-found answer.
            if (!removeById(space->*list, id))
                return notFound();
            return StandinService::noContent();
        });
}

// Sets up the four plain lists first, each with its own rule for new entries, then the routes that
// change notes and goals and those for habits. svc is held by reference and must outlive the
// routes.
void install(QHttpServer &server, StandinService &svc)
{
    listRoutes(server, svc, "events", &Space::events, "e-", [](const Json &b) -> std::optional<Json> {
        static const std::set<std::string> kinds { "event", "study" };
        // The order matters: b is const, and reading a missing key from it with brackets is not
        // allowed, so value() with a null default proves that "kind" is a string before it is
        // read.
        if (!nonBlank(b, "title") || !fromWire(b.value("starts_at", Json())) || !b.value("kind", Json()).is_string()
            || !kinds.count(b["kind"].get<std::string>()))
            return std::nullopt;
        return Json { { "title", b["title"] }, { "kind", b["kind"] }, { "starts_at", b["starts_at"] } };
    });
    listRoutes(server, svc, "notes", &Space::notes, "no-", [](const Json &b) -> std::optional<Json> {
        // The body has to be present but may be empty, as in the sample "Llamar al fontanero".
        if (!nonBlank(b, "title") || !b.value("body", Json()).is_string())
            return std::nullopt;
        return Json { { "title", b["title"] }, { "body", b["body"] } };
    });
    listRoutes(server, svc, "goals", &Space::goals, "g-", [](const Json &b) -> std::optional<Json> {
        if (!nonBlank(b, "title"))
            return std::nullopt;
        // A missing date and an explicit null are treated alike, and both are stored as null.
        // Anything else must be a string that parseDate accepts. A new goal starts as not done,
        // whatever the request says.
        const Json target = b.value("target_date", Json());
        if (!target.is_null() && !(target.is_string() && parseDate(qtext(target))))
            return std::nullopt;
        return Json { { "title", b["title"] }, { "target_date", target }, { "done", false } };
    });
    listRoutes(server, svc, "routines", &Space::routines, "ro-", [](const Json &b) -> std::optional<Json> {
        // Checks that "days" is an array before its size is taken; an empty one is refused, since
        // the routine would have no day.
        if (!nonBlank(b, "name") || !b.value("days", Json()).is_array() || !b["days"].size()
            || !b.value("at_time", Json()).is_string() || !validTime(qtext(b["at_time"])))
            return std::nullopt;
        // Refuses repeated days: for [1, 3, 3] the second 3 is already in the set, so insert
        // reports false. 0, 8 and 1.5 are refused too, and the integer test comes first so that
        // get is not tried on another type.
        std::set<qint64> seen;
        for (const Json &d : b["days"]) {
            if (!d.is_number_integer() || d.get<qint64>() < 1 || d.get<qint64>() > 7 || !seen.insert(d.get<qint64>()).second)
                return std::nullopt;
        }
        return Json { { "name", b["name"] }, { "days", b["days"] }, { "at_time", b["at_time"] } };
    });

    // Replaces title and body together, so both must be sent even if one is unchanged. The body is
    // checked before the id is looked up: bad data for an unknown note is answered as bad data.
    server.route("/personal/notes/<arg>", Method::Patch, [&svc](const QString &id, const QHttpServerRequest &req) {
        std::optional<QHttpServerResponse> refusal;
        Space *space = spaceOf(svc, req, refusal);
        if (!space)
            return std::move(*refusal);
        const auto body = objectBody(req);
        if (!body || !nonBlank(*body, "title") || !body->value("body", Json()).is_string())
            return StandinService::invalid(QStringLiteral("La nota necesita un título."));
        Json *n = findById(space->notes, id);
        if (!n)
            return notFound();
        (*n)["title"] = (*body)["title"];
        (*n)["body"] = (*body)["body"];
        return StandinService::json(*n);
    });

    // Needs no request body and can be repeated: a goal already done stays done and is returned
    // again.
    server.route(
        "/personal/goals/<arg>/complete", Method::Post, [&svc](const QString &id, const QHttpServerRequest &req) {
            std::optional<QHttpServerResponse> refusal;
            Space *space = spaceOf(svc, req, refusal);
            if (!space)
                return std::move(*refusal);
            Json *g = findById(space->goals, id);
            if (!g)
                return notFound();
            (*g)["done"] = true;
            return StandinService::json(*g);
        });

    // Works on a copy, so the stored record stays free of "done_today". The handlers capture this
    // function by value, because the local variable is gone once install returns.
    const auto habitJson = [](const HabitEntry &h, int offset) {
        Json j = h.record;
        j["done_today"] = doneToday(h, offset);
        return j;
    };

    server.route("/personal/habits", Method::Get, [&svc, habitJson](const QHttpServerRequest &req) {
        std::optional<QHttpServerResponse> refusal;
        Space *space = spaceOf(svc, req, refusal);
        if (!space)
            return std::move(*refusal);
        // Without a usable offset there is no telling which day is today for the caller, so the
        // request is refused rather than answered for UTC.
        const auto offset = offsetOf(req);
        if (!offset)
            return StandinService::invalid(QStringLiteral("Falta la zona horaria."));
        Json list = Json::array();
        for (const HabitEntry &h : space->habits)
            list.push_back(habitJson(h, *offset));
        return StandinService::json(list);
    });

    server.route("/personal/habits", Method::Post, [&svc](const QHttpServerRequest &req) {
        std::optional<QHttpServerResponse> refusal;
        Space *space = spaceOf(svc, req, refusal);
        if (!space)
            return std::move(*refusal);
        const auto body = objectBody(req);
        static const std::set<std::string> frequencies { "daily", "weekly" };
        if (!body || !nonBlank(*body, "name") || !body->value("frequency", Json()).is_string()
            || !frequencies.count((*body)["frequency"].get<std::string>()))
            return StandinService::invalid(QStringLiteral("Revisa el nombre y la frecuencia del hábito."));
        // Starts active and with no checks, which is why the answer can say false for today
        // without asking for an offset.
        HabitEntry h { Json { { "id", text(store().newId("h-")) }, { "name", (*body)["name"] },
                           { "frequency", (*body)["frequency"] }, { "active", true } },
            {} };
        space->habits.push_back(h);
        Json answer = h.record;
        answer["done_today"] = false;
        return StandinService::json(answer, Status::Created);
    });

    // Changes only whether the habit is active; its checks stay. The value has to be a real
    // boolean, so the string "true" is refused. The answer is the stored record alone, as no
    // offset is read here.
    server.route("/personal/habits/<arg>", Method::Patch, [&svc](const QString &id, const QHttpServerRequest &req) {
        std::optional<QHttpServerResponse> refusal;
        Space *space = spaceOf(svc, req, refusal);
        if (!space)
            return std::move(*refusal);
        const auto body = objectBody(req);
        if (!body || !body->value("active", Json()).is_boolean())
            return StandinService::invalid(QStringLiteral("Indica si el hábito está activo."));
        for (HabitEntry &h : space->habits)
            if (qtext(h.record["id"]) == id) {
                h.record["active"] = (*body)["active"];
                return StandinService::json(h.record);
            }
        return notFound();
    });

    // Marks the habit as done for the caller's day, whether it is active or not.
    server.route("/personal/habits/<arg>/check", Method::Post,
        [&svc, habitJson](const QString &id, const QHttpServerRequest &req) {
            std::optional<QHttpServerResponse> refusal;
            Space *space = spaceOf(svc, req, refusal);
            if (!space)
                return std::move(*refusal);
            const auto offset = offsetOf(req);
            if (!offset)
                return StandinService::invalid(QStringLiteral("Falta la zona horaria."));
            for (HabitEntry &h : space->habits)
                if (qtext(h.record["id"]) == id) {
                    // Adds at most one check per caller's day, so a repeated request changes
                    // nothing and gets the same answer. The state is worked out again afterwards,
                    // now with the new check.
                    if (!doneToday(h, *offset))
                        h.checks.push_back(QDateTime::currentDateTimeUtc());
                    return StandinService::json(habitJson(h, *offset));
                }
            return notFound();
        });
}

// Constructed during static initialization, like the registrar of the documents area, with this
// area's name and install.
const AreaRegistrar registrar("personal", install);

} // namespace personal_area

} // namespace kivo::standin
