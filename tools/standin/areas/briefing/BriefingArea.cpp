// "/briefing": the caller's day from the team-work samples (pending and overdue tasks, the tasks
// that matter most, today's meetings, unread messages) with a greeting by the stored hours at the
// caller's local hour; "/briefing/preferences" read and saved. The session validation asks
// "/briefing" too, to prepare the day.
#include "AreaRegistry.h"
#include "areas/teamwork/TeamworkStore.h"

#include <QHttpServer>

#include <algorithm>
#include <map>

namespace kivo::standin {

// Named, not anonymous: the areas compile several to a file.
namespace briefing_area {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponse::StatusCode;

// Function-local static, so the map is built on first use and lives only in memory until the
// process ends. Callers get a reference and may write through it.
std::map<QString, Json> &preferences() // account id -> stored preferences
{
    static std::map<QString, Json> stored;
    return stored;
}

// Looks up with find rather than operator[], so reading the preferences of an account that never
// saved any leaves no empty entry behind. The defaults 5, 12 and 19 keep the rising order that
// greetingAt needs.
Json preferencesOf(const QString &accountId)
{
    auto it = preferences().find(accountId);
    if (it != preferences().end())
        return it->second;
    return Json { { "preferred_name", nullptr }, { "morning_start", 5 }, { "afternoon_start", 12 },
        { "night_start", 19 } };
}

// Relies on morning < afternoon < night, which the PUT handler enforces before storing. With the
// defaults, hour 3 and hour 19 give the night greeting, 12 the afternoon one and 5 the morning
// one.
QString greetingAt(int hour, const Json &prefs)
{
    const int morning = prefs["morning_start"].get<int>();
    const int afternoon = prefs["afternoon_start"].get<int>();
    const int night = prefs["night_start"].get<int>();
    // Night wraps past midnight, so it is the union of two ranges and must be tested first;
    // otherwise hour 22 would pass the afternoon test below.
    if (hour >= night || hour < morning)
        return QStringLiteral("Buenas noches");
    if (hour >= afternoon)
        return QStringLiteral("Buenas tardes");
    return QStringLiteral("Buenos días");
}

bool assignedTo(const Json &task, const QString &accountId)
{
    for (const Json &a : task["assignees"])
        if (qtext(a["id"]) == accountId)
            return true;
    return false;
}

// The organizer takes part whatever the participant list says; someone invited counts unless their
// response is "declined", so an unanswered invitation still shows.
bool takesPart(const Json &meeting, const QString &accountId)
{
    if (qtext(meeting["organizer"]["id"]) == accountId)
        return true;
    for (const Json &p : meeting["participants"])
        if (qtext(p["id"]) == accountId && qtext(p["response"]) != QLatin1String("declined"))
            return true;
    return false;
}

// Smaller ranks sort first. Any value other than "high" or "medium" falls into the last rank.
int priorityRank(const Json &task)
{
    const std::string p = task["priority"].get<std::string>();
    return p == "high" ? 0 : p == "medium" ? 1 : 2;
}

// Builds the whole answer from one reading of the clock, so the overdue test, the local day and
// the greeting agree with each other. offset is minutes east of UTC, which the route has already
// checked.
Json briefingFor(StandinService &svc, const SampleAccount &account, int offset)
{
    TeamworkStore &s = teamwork(svc);
    const QDateTime nowUtc = QDateTime::currentDateTimeUtc();
    // Shifts the UTC moment itself, so date() and time() of the result read as the caller's local
    // ones although the value is still labelled UTC. With offset 120, 22:30 UTC reads as 00:30 of
    // the next day.
    const QDateTime local = nowUtc.addSecs(qint64(offset) * 60);
    const QString workspace = workspaceOf(account);

    std::vector<Json> pending;
    qint64 overdue = 0;
    for (const Json &t : s.tasks) {
        if (qtext(t["company"]) != workspace || !assignedTo(t, account.id) || t["status"] == "completed")
            continue;
        const auto due = fromWire(t["due_at"]);
        // A task without a readable due moment is never late. Both sides are absolute moments, so
        // the caller's offset plays no part here.
        const bool late = due && *due < nowUtc;
        overdue += late ? 1 : 0;
        Json entry { { "title", t["title"] }, { "priority", t["priority"] }, { "due_at", t["due_at"] },
            { "overdue", late } };
        pending.push_back(entry);
    }
    // Overdue first, then by priority and due moment; at most five.
    std::stable_sort(pending.begin(), pending.end(), [](const Json &a, const Json &b) {
        if (a["overdue"] != b["overdue"])
            return a["overdue"].get<bool>();
        if (priorityRank(a) != priorityRank(b))
            return priorityRank(a) < priorityRank(b);
        // A task with a due moment goes before one without. Two without one compare equal, and the
        // stable sort then keeps them in store order.
        const auto da = fromWire(a["due_at"]), db = fromWire(b["due_at"]);
        return da && (!db || *da < *db);
    });
    Json priority = Json::array();
    for (std::size_t i = 0; i < pending.size() && i < 5; ++i)
        priority.push_back(pending[i]);

    std::vector<Json> today;
    for (const Json &m : s.meetings) {
        if (qtext(m["company"]) != workspace || m["status"] == "cancelled" || !takesPart(m, account.id))
            continue;
        const auto start = fromWire(m["starts_at"]);
        // The start gets the same shift as the clock before the dates are compared, so "today" is
        // the caller's day: at offset 120, a meeting at 22:30 UTC belongs to the following date.
        if (start && start->toUTC().addSecs(qint64(offset) * 60).date() == local.date())
            today.push_back(Json { { "title", m["title"] }, { "starts_at", m["starts_at"] } });
    }
    // The dereferences hold because the loop above admitted only meetings whose start could be
    // parsed.
    std::sort(today.begin(), today.end(),
        [](const Json &a, const Json &b) { return *fromWire(a["starts_at"]) < *fromWire(b["starts_at"]); });

    qint64 unread = 0;
    for (const Json &m : s.messages)
        if (qtext(m["to"]) == account.id && m["read_at"].is_null())
            ++unread;

    // A null preferred name falls back to the display name up to its first space.
    const Json prefs = preferencesOf(account.id);
    const QString name = prefs["preferred_name"].is_string() ? qtext(prefs["preferred_name"])
                                                             : account.displayName.section(QLatin1Char(' '), 0, 0);
    Json answer = Json::object();
    answer["greeting"] = text(greetingAt(local.time().hour(), prefs));
    answer["name"] = text(name);
    // Counts every pending task, not only the five at most that are listed in priority_tasks.
    answer["pending_tasks"] = qint64(pending.size());
    answer["overdue_tasks"] = overdue;
    answer["priority_tasks"] = priority;
    answer["meetings_today"] = Json(today);
    answer["unread_messages"] = unread;
    answer["date"] = text(local.date().toString(Qt::ISODate));
    return answer;
}

// The type test has to come first, because get would throw on null or text. A missing field
// arrives as null and so fails here, as does a real number such as 7.0.
bool isHour(const Json &v)
{
    return v.is_number_integer() && v.get<qint64>() >= 0 && v.get<qint64>() <= 23;
}

void install(QHttpServer &server, StandinService &svc)
{
    server.route("/briefing", Method::Get, [&svc](const QHttpServerRequest &req) {
        const SampleAccount *account = svc.caller(req);
        if (!account)
            return StandinService::notAuthenticated();
        // toInt gives 0 for a missing or malformed value, so ok is what tells that apart from a
        // genuine offset of 0. The accepted range is 840 minutes either way.
        bool ok = false;
        const int offset = req.query().queryItemValue(QStringLiteral("tz_offset_minutes")).toInt(&ok);
        if (!ok || offset < -14 * 60 || offset > 14 * 60)
            return StandinService::invalid(QStringLiteral("Falta la zona horaria."));
        return StandinService::json(briefingFor(svc, *account, offset));
    });

    server.route("/briefing/preferences", Method::Get, [&svc](const QHttpServerRequest &req) {
        const SampleAccount *account = svc.caller(req);
        if (!account)
            return StandinService::notAuthenticated();
        return StandinService::json(preferencesOf(account->id));
    });

    server.route("/briefing/preferences", Method::Put, [&svc](const QHttpServerRequest &req) {
        const SampleAccount *account = svc.caller(req);
        if (!account)
            return StandinService::notAuthenticated();
        const auto body = objectBody(req);
        if (!body)
            return StandinService::invalid(QStringLiteral("Revisa los datos e inténtalo de nuevo."));
        // A missing name is treated like an explicit null. The length limit applies after
        // trimming, so surrounding spaces don't count towards the 60.
        const Json name = body->value("preferred_name", Json());
        if (!name.is_null() && (!name.is_string() || qtext(name).trimmed().size() > 60))
            return StandinService::invalid(QStringLiteral("El nombre admite como mucho 60 caracteres."));
        const Json morning = body->value("morning_start", Json()), afternoon = body->value("afternoon_start", Json()),
                   night = body->value("night_start", Json());
        if (!isHour(morning) || !isHour(afternoon) || !isHour(night))
            return StandinService::invalid(QStringLiteral("Las horas van de 0 a 23."));
        // Both comparisons are strict, so no period can be empty. The conversions are valid only
        // after the isHour checks above.
        if (!(morning.get<int>() < afternoon.get<int>() && afternoon.get<int>() < night.get<int>()))
            return StandinService::invalid(
                QStringLiteral("La mañana debe empezar antes que la tarde, y la tarde antes que la noche."));
        const QString trimmed = qtext(name).trimmed();
        // A blank name is stored as null, which makes the briefing go back to the display name.
        Json stored { { "preferred_name", name.is_string() && !trimmed.isEmpty() ? Json(text(trimmed)) : Json(nullptr) },
            { "morning_start", morning }, { "afternoon_start", afternoon }, { "night_start", night } };
        // Replaces the stored object whole: a request that leaves out the name clears an earlier
        // one.
        preferences()[account->id] = stored;
        return StandinService::json(stored);
    });
}

// A namespace-scope object whose constructor receives the area's name and install; nothing else in
// this namespace refers to install.
const AreaRegistrar registrar("briefing", install);

} // namespace briefing_area

} // namespace kivo::standin
