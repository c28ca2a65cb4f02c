// "/team": members, the team setting, the company's name and the member actions, and
// "/reports/team": the team report computed from the tasks.
#include "AreaRegistry.h"
#include "TeamworkStore.h"

#include <QHttpServer>
#include <QRandomGenerator>

namespace kivo::standin {

// Named, not anonymous: the areas compile several to a file.
namespace team_area {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponse::StatusCode;

// Builds the client's view of an account by joining two sources: identity and role from the
// account, status and lock from the store. Somebody without a status entry counts as active. The
// password isn't among the fields; the routes that issue a temporary one add it beside the member.
// The store isn't const because its maps are read with operator[].
Json member(TeamworkStore &s, const SampleAccount &a)
{
    return Json { { "id", text(a.id) }, { "username", text(a.username) },
        { "email", a.email.isEmpty() ? Json(nullptr) : Json(text(a.email)) },
        { "display_name", text(a.displayName) }, { "role", text(a.role) },
        { "status", text(s.status.count(a.id) ? s.status[a.id] : QStringLiteral("active")) },
        { "must_change_password", a.mustChangePassword }, { "locked", s.locked.count(a.id) > 0 } };
}

// Says whether the caller may manage anybody at all; canActOn narrows that to one person. Personal
// spaces are refused before the role is looked at, so an owner role there gives no rights.
bool canManage(TeamworkStore &s, const SampleAccount &a)
{
    if (a.space == QLatin1String("personal"))
        return false;
    if (a.role == QLatin1String("owner"))
        return true;
    // A workspace where the setting was never stored reads as false, so its managers can't manage
    // until the owner turns it on.
    return a.role == QLatin1String("manager") && s.managersCanManage[workspaceOf(a)];
}

// Nobody acts on themselves or on an owner. Beyond that an owner may act on managers and
// employees, a manager on employees only: a manager acting on another manager gets false even with
// the setting on.
bool canActOn(TeamworkStore &s, const SampleAccount &me, const SampleAccount &other)
{
    if (!canManage(s, me) || other.id == me.id || other.role == QLatin1String("owner"))
        return false;
    return me.role == QLatin1String("owner") || other.role == QLatin1String("employee");
}

QString temporaryPassword()
{
    // i, l and o are left out, as they are easily misread when a password is passed on by hand.
    static const char letters[] = "abcdefghjkmnpqrstuvwxyz";
    QString tail;
    // sizeof counts the terminating zero, so one is taken off: 24 bytes give indexes 0 to 22, and
    // bounded excludes its upper limit.
    for (int i = 0; i < 4; ++i)
        tail += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof(letters) - 1))]);
    // The number always has four digits, from 1000 to 9998, because the upper limit is excluded
    // here as well.
    return QStringLiteral("Kivo-%1-%2").arg(QRandomGenerator::global()->bounded(1000, 9999)).arg(tail);
}

QHttpServerResponse forbidden()
{
    return StandinService::error(Status::Forbidden, QStringLiteral("forbidden"),
        QStringLiteral("No tienes permiso para gestionar a esta persona."));
}

// The member the caller acts on, or the failure to answer.
std::variant<SampleAccount *, QHttpServerResponse> target(
    StandinService &svc, const QHttpServerRequest &req, const QString &id)
{
    // The order of checks decides the answer: first who is calling, then whether the person is in
    // the same workspace, then the right to act. Somebody from another workspace is reported as
    // not found, not as forbidden.
    const SampleAccount *me = svc.caller(req);
    if (!me)
        return StandinService::notAuthenticated();
    SampleAccount *other = svc.accountById(id);
    if (!other || workspaceOf(*other) != workspaceOf(*me))
        return StandinService::error(Status::NotFound, QStringLiteral("not_found"),
            QStringLiteral("Esa persona no está en tu equipo."));
    if (!canActOn(teamwork(svc), *me, *other))
        return forbidden();
    // Points into the account list so that handlers can change the account in place. It must not
    // be kept across an addition to that list, which may move the accounts.
    return other;
}

void install(QHttpServer &server, StandinService &svc)
{
    // Seeded now, before any request holds an account: the sample data adds one.
    (void)teamwork(svc);
    server.route("/team/members", Method::Get, [&svc](const QHttpServerRequest &req) {
        const SampleAccount *me = svc.caller(req);
        if (!me)
            return StandinService::notAuthenticated();
        Json answer = Json::array();
        // Disabled and locked people are listed too, with their state in the fields;
        // workspaceMembers filters by workspace alone.
        for (const SampleAccount *a : workspaceMembers(svc, *me))
            answer.push_back(member(teamwork(svc), *a));
        return StandinService::json(answer);
    });

    server.route("/team/members", Method::Post, [&svc](const QHttpServerRequest &req) {
        const SampleAccount *me = svc.caller(req);
        if (!me)
            return StandinService::notAuthenticated();
        TeamworkStore &s = teamwork(svc);
        if (!canManage(s, *me))
            return forbidden();
        const auto body = objectBody(req);
        // Without a body every field turns out empty, so the one check below covers a missing
        // body, missing keys and values that aren't strings.
        const QString username = body ? qtext(body->value("username", Json())).trimmed() : QString();
        const QString name = body ? qtext(body->value("display_name", Json())).trimmed() : QString();
        const QString role = body ? qtext(body->value("role", Json())) : QString();
        const Json email = body ? body->value("email", Json()) : Json();
        // "owner" isn't an accepted role, so no second owner can be made here. The email may be
        // absent or null, but a number, for example, is refused.
        if (username.isEmpty() || name.isEmpty()
            || (role != QLatin1String("employee") && role != QLatin1String("manager"))
            || !(email.is_null() || email.is_string()))
            return StandinService::invalid(QStringLiteral("Revisa los datos de la persona."));
        // A manager with the setting on can add employees, but only an owner can add another
        // manager.
        if (role == QLatin1String("manager") && me->role != QLatin1String("owner"))
            return forbidden();
        // Both values are looked up as identifiers, so a new username may not equal anything an
        // existing account is found by, and neither may the email. The string test avoids a lookup
        // for an absent email.
        if (svc.accountByIdentifier(username) || (email.is_string() && svc.accountByIdentifier(qtext(email))))
            return StandinService::error(Status::Conflict, QStringLiteral("username_taken"),
                QStringLiteral("Ya existe una cuenta con ese usuario o correo."));
        SampleAccount added;
        added.id = s.newId("u-");
        added.username = username;
        added.email = qtext(email);
        added.displayName = name;
        added.role = role;
        // Managers get the "company" experience and employees their own; role holds just these two
        // values by now.
        added.experience
            = role == QLatin1String("employee") ? QStringLiteral("employee") : QStringLiteral("company");
        // workspaceOf builds its key from the company name, so copying it is what puts the new
        // person in the caller's workspace.
        added.companyName = me->companyName;
        added.sections = QStringList { "home", "chat", "tasks", "calendar", "settings" };
        added.permissions = QStringList { "work.assigned", "meetings.schedule" };
        // Goes together with the generated password, which is returned once below and is meant to
        // be replaced.
        added.mustChangePassword = true;
        added.password = temporaryPassword();
        added.note = QStringLiteral("añadida desde el equipo");
        // Growing the list may move the accounts, so me must not be used after this line. The rest
        // works with the local copy.
        svc.accounts().push_back(added);
        s.status[added.id] = QStringLiteral("active");
        return StandinService::json(
            Json { { "member", member(s, added) }, { "temporary_password", text(added.password) } },
            Status::Created);
    });

    // Registers three routes with one handler, for example "/team/members/<arg>/enable".
    for (const char *verb : { "enable", "disable", "unlock" }) {
        // Captured by value in the handler, since this variable ends with the loop pass while the
        // handler lives on in the server.
        const QString action = QString::fromLatin1(verb);
        server.route(QStringLiteral("/team/members/<arg>/") + action, Method::Post,
            [&svc, action](const QString &id, const QHttpServerRequest &req) {
                // target has already checked caller, workspace and rights, so the handler either
                // passes its failure on or holds an account it may change. The response is moved
                // out because QHttpServerResponse can't be copied.
                auto t = target(svc, req, id);
                if (auto *failure = std::get_if<QHttpServerResponse>(&t))
                    return std::move(*failure);
                SampleAccount *other = std::get<SampleAccount *>(t);
                TeamworkStore &s = teamwork(svc);
                // Lock and status are separate: unlocking a disabled person leaves them disabled,
                // and enabling a locked one leaves them locked. Repeating an action changes
                // nothing further.
                if (action == QLatin1String("unlock"))
                    s.locked.erase(other->id);
                else
                    s.status[other->id] = action == QLatin1String("enable") ? QStringLiteral("active")
                                                                            : QStringLiteral("disabled");
                return StandinService::json(member(s, *other));
            });
    }

    server.route("/team/members/<arg>/reset-password", Method::Post,
        [&svc](const QString &id, const QHttpServerRequest &req) {
            auto t = target(svc, req, id);
            if (auto *failure = std::get_if<QHttpServerResponse>(&t))
                return std::move(*failure);
            SampleAccount *other = std::get<SampleAccount *>(t);
            other->password = temporaryPassword();
            other->mustChangePassword = true;
            TeamworkStore &s = teamwork(svc);
            // A reset also lifts the lock. It doesn't touch the status, so a disabled person stays
            // disabled.
            s.locked.erase(other->id);
            return StandinService::json(
                Json { { "member", member(s, *other) }, { "temporary_password", text(other->password) } });
        });

    server.route(
        "/team/members/<arg>", Method::Patch, [&svc](const QString &id, const QHttpServerRequest &req) {
            auto t = target(svc, req, id);
            if (auto *failure = std::get_if<QHttpServerResponse>(&t))
                return std::move(*failure);
            SampleAccount *other = std::get<SampleAccount *>(t);
            const auto body = objectBody(req);
            // A missing body gives an empty name and is refused below, which is why body can be
            // dereferenced after that check.
            const QString name = body ? qtext(body->value("display_name", Json())).trimmed() : QString();
            const Json email = body ? body->value("email", Json()) : Json();
            if (name.isEmpty() || !(email.is_null() || email.is_string()))
                return StandinService::invalid(QStringLiteral("Revisa los datos de la persona."));
            // The role is optional, and its checks come before any field is written, so a refused
            // role leaves name and email unchanged too.
            if (body->contains("role")) {
                const QString role = qtext((*body)["role"]);
                if (role != QLatin1String("employee") && role != QLatin1String("manager"))
                    return StandinService::invalid(QStringLiteral("Rol desconocido."));
                // The caller can't be null here, because target has already answered requests
                // without one. A manager who sends role is refused even if the value equals the
                // current one.
                if (svc.caller(req)->role != QLatin1String("owner"))
                    return forbidden();
                other->role = role;
            }
            other->displayName = name;
            // A missing or null email is stored as empty and then shown as null by member, so
            // leaving it out of an edit clears it.
            other->email = qtext(email);
            return StandinService::json(member(teamwork(svc), *other));
        });

    server.route("/team/settings", Method::Get, [&svc](const QHttpServerRequest &req) {
        const SampleAccount *me = svc.caller(req);
        if (!me)
            return StandinService::notAuthenticated();
        TeamworkStore &s = teamwork(svc);
        // The first value is the workspace's setting, the second its effect on this caller: an
        // owner outside a personal space has can_manage true even while the setting is off.
        return StandinService::json(
            Json { { "managers_can_manage_employees", s.managersCanManage[workspaceOf(*me)] },
                { "can_manage", canManage(s, *me) } });
    });

    server.route("/team/settings", Method::Patch, [&svc](const QHttpServerRequest &req) {
        const SampleAccount *me = svc.caller(req);
        if (!me)
            return StandinService::notAuthenticated();
        // Asks for the owner role itself and not canManage, so managers can't widen or keep their
        // own rights through this setting.
        if (me->role != QLatin1String("owner"))
            return StandinService::error(Status::Forbidden, QStringLiteral("forbidden"),
                QStringLiteral("Solo la persona dueña puede cambiar este ajuste."));
        const auto body = objectBody(req);
        // A real boolean is required; 1 or "true" is refused.
        if (!body || !body->value("managers_can_manage_employees", Json()).is_boolean())
            return StandinService::invalid(QStringLiteral("Revisa el ajuste."));
        teamwork(svc).managersCanManage[workspaceOf(*me)]
            = (*body)["managers_can_manage_employees"].get<bool>();
        return StandinService::json(Json::object());
    });

    server.route("/team/company", Method::Get, [&svc](const QHttpServerRequest &req) {
        const SampleAccount *me = svc.caller(req);
        if (!me)
            return StandinService::notAuthenticated();
        TeamworkStore &s = teamwork(svc);
        const QString key = workspaceOf(*me);
        int active = 0;
        for (const SampleAccount *a : workspaceMembers(svc, *me))
            if (s.status[a->id] == QLatin1String("active"))
                ++active;
        // A name set through the Patch route wins, then the account's company name, then the
        // caller's own name, which serves a personal space without a company.
        const QString name
            = s.companyNames.count(key) ? s.companyNames[key] : me->companyName.value_or(me->displayName);
        return StandinService::json(Json { { "name", text(name) }, { "members", active } });
    });

    server.route("/team/company", Method::Patch, [&svc](const QHttpServerRequest &req) {
        const SampleAccount *me = svc.caller(req);
        if (!me)
            return StandinService::notAuthenticated();
        if (me->role != QLatin1String("owner"))
            return StandinService::error(Status::Forbidden, QStringLiteral("forbidden"),
                QStringLiteral("Solo la persona dueña puede cambiar el nombre."));
        const auto body = objectBody(req);
        const QString name = body ? qtext(body->value("name", Json())).trimmed() : QString();
        if (name.isEmpty())
            return StandinService::invalid(QStringLiteral("Escribe el nombre de la empresa."));
        // Kept apart from the accounts on purpose of the key: workspaceOf uses companyName, so
        // changing that instead would move the members, tasks and settings to a different
        // workspace key.
        teamwork(svc).companyNames[workspaceOf(*me)] = name;
        return StandinService::json(Json::object());
    });

    server.route("/reports/team", Method::Get, [&svc](const QHttpServerRequest &req) {
        const SampleAccount *me = svc.caller(req);
        if (!me)
            return StandinService::notAuthenticated();
        if (!managesPeople(*me))
            return StandinService::error(Status::Forbidden, QStringLiteral("forbidden"),
                QStringLiteral("El informe es para quien dirige el equipo."));
        const TeamworkStore &s = teamwork(svc);
        const QDateTime now = QDateTime::currentDateTime();
        // The first day of the current month. On 17 May it is 1 May, so a completed task due on 30
        // April falls outside the report and one due on 1 May counts.
        const QDate monthStart(now.date().year(), now.date().month(), 1);
        const QString key = workspaceOf(*me);
        Json members = Json::array(), overdue = Json::array();
        int pending = 0, late = 0, done = 0;
        // The rows are counted per person and the totals in a separate pass below, because the two
        // don't add up: t-5 in the sample data has two assignees and appears in both rows but once
        // in the total, and t-11 has none and appears in the total alone.
        for (const SampleAccount *a : workspaceMembers(svc, *me)) {
            int p = 0, o = 0, d = 0;
            for (const Json &t : s.tasks) {
                if (qtext(t["company"]) != key)
                    continue;
                bool mine = false;
                // Going through the whole array and setting a flag counts a task once per person,
                // even if the same id were listed twice.
                for (const Json &x : t["assignees"])
                    mine = mine || qtext(x["id"]) == a->id;
                if (!mine)
                    continue;
                const auto due = fromWire(t["due_at"]);
                if (t["status"] == "completed") {
                    // Completed tasks are placed in a month by their due date; one without a date
                    // is counted in every month.
                    if (!due || due->date() >= monthStart)
                        ++d;
                } else {
                    ++p;
                    // Overdue tasks are part of pending, not beside it: a late open task raises
                    // both p and o.
                    if (due && *due < now)
                        ++o;
                }
            }
            members.push_back({ { "name", text(a->displayName) }, { "pending", p }, { "overdue", o },
                { "completed_this_month", d } });
        }
        // Uses the same month and lateness rules as the rows above; a change to one pass has to be
        // made in the other.
        for (const Json &t : s.tasks) {
            if (qtext(t["company"]) != key)
                continue;
            const auto due = fromWire(t["due_at"]);
            if (t["status"] == "completed") {
                if (!due || due->date() >= monthStart)
                    ++done;
                continue;
            }
            ++pending;
            if (due && *due < now) {
                ++late;
                // Stays an empty array for a task nobody is responsible for, which still gets
                // listed as overdue.
                Json names = Json::array();
                for (const Json &x : t["assignees"])
                    names.push_back(x["display_name"]);
                overdue.push_back(
                    { { "title", t["title"] }, { "due_at", t["due_at"] }, { "assignees", names } });
            }
        }
        return StandinService::json(Json { { "members", members }, { "total_pending", pending },
            { "total_overdue", late }, { "total_completed_this_month", done }, { "overdue", overdue } });
    });
}

// Its constructor runs before main and passes on install, which also seeds the store when it is
// called.
const AreaRegistrar registrar("team", install);

} // namespace team_area

} // namespace kivo::standin
