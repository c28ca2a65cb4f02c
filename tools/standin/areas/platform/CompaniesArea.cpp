// "/platform/companies": the client companies, their people and their logos, for the platform
// administrator only.
#include "AreaRegistry.h"
#include "PlatformStore.h"
#include "areas/teamwork/TeamworkStore.h"

#include <QHttpServer>
#include <QRegularExpression>

namespace kivo::standin {

// Named, not anonymous: the areas compile several to a file.
namespace companies_area {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponse::StatusCode;

// 512000 bytes. The upload test is strictly greater, so a logo of exactly this size is accepted.
constexpr qsizetype maxLogoBytes = 500 * 1024;

// The member count is worked out anew on each call through membersOf, so it includes the service's
// accounts for a sample team. The logo is only announced by a flag; its bytes have a route of
// their own.
Json companyJson(StandinService &svc, const PlatformStore::Company &c)
{
    return Json { { "id", text(c.id) }, { "name", text(c.name) }, { "code", text(c.code) },
        { "members", qint64(membersOf(svc, c).size()) }, { "has_logo", c.logo.has_value() } };
}

// Also the answer for an account that exists but has listed off, so that a personal account looks
// like an unknown id on these routes.
QHttpServerResponse noCompany()
{
    return StandinService::error(Status::NotFound, QStringLiteral("not_found"), QStringLiteral("Esa empresa no existe."));
}

QHttpServerResponse noMember()
{
    return StandinService::error(
        Status::NotFound, QStringLiteral("not_found"), QStringLiteral("Esa persona no está en la empresa."));
}

// User names are unique over the whole platform, not per company, so both the service's accounts
// and the members of every stored company are searched. Case is ignored: "RRIO" clashes with the
// seeded "rrio".
bool usernameTaken(StandinService &svc, const QString &username)
{
    for (const SampleAccount &a : svc.accounts())
        if (a.username.compare(username, Qt::CaseInsensitive) == 0)
            return true;
    for (const PlatformStore::Company &c : platform(svc).companies)
        for (const Json &m : c.members)
            if (qtext(m["username"]).compare(username, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

// The reason a person's data is refused, or an empty text.
QString personProblem(StandinService &svc, const QString &username, const Json &email, const QString &name)
{
    // The checks run in a fixed order and the first failure supplies the message. The pattern
    // takes lower case only, so "Ana" is refused before the search for duplicates starts.
    static const QRegularExpression validUser(QStringLiteral("^[a-z0-9._-]{3,40}$"));
    static const QRegularExpression validEmail(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    if (!validUser.match(username).hasMatch())
        return QStringLiteral("El usuario debe tener de 3 a 40 letras minúsculas, cifras, puntos o guiones.");
    if (usernameTaken(svc, username))
        return QStringLiteral("Ese usuario ya existe.");
    if (!email.is_null() && (!email.is_string() || !validEmail.match(qtext(email)).hasMatch()))
        return QStringLiteral("Revisa el correo electrónico.");
    // The lower limit is tested on the trimmed name and the upper one on the name as sent: " A "
    // trims to one character and is refused. The callers store the trimmed form.
    if (name.trimmed().size() < 2 || name.size() > 200)
        return QStringLiteral("Escribe el nombre de la persona.");
    return QString();
}

// The one file part of a multipart body, or nothing.
std::optional<QByteArray> filePart(const QHttpServerRequest &req)
{
    // The boundary text comes from the Content-Type header; without it the part's end cannot be
    // found, so the result is empty.
    const QByteArray type = req.value("Content-Type");
    const int at = type.indexOf("boundary=");
    if (at < 0)
        return std::nullopt;
    QByteArray boundary = type.mid(at + 9);
    // The header may give the boundary in quotes, which are not part of the delimiter in the body
    // and have to come off.
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    const QByteArray body = req.body();
    // The first blank line ends the part's headers, and the last delimiter closes the content.
    // Searching from the back keeps binary data with line breaks in it whole.
    const int start = body.indexOf("\r\n\r\n");
    const int end = body.lastIndexOf("\r\n--" + boundary);
    if (start < 0 || end < start)
        return std::nullopt;
    // The 4 skips the blank line's own bytes. For the body "--X\r\nh\r\n\r\nPNG\r\n--X--", start
    // is 6 and end is 13, so three bytes are taken from position 10.
    return body.mid(start + 4, end - start - 4);
}

// Finds only people held in the company's own list and returns a pointer for editing in place.
// People who come from the service's accounts give null, and the callers must handle them
// separately.
Json *memberIn(PlatformStore::Company &c, const QString &memberId)
{
    for (Json &m : c.members)
        if (qtext(m["id"]) == memberId)
            return &m;
    return nullptr;
}

// Every handler checks the caller first, then looks up the account, and only then reads the body.
// Those that take an id treat an account with listed off as not found.
void install(QHttpServer &server, StandinService &svc)
{
    server.route("/platform/companies", Method::Get, [&svc](const QHttpServerRequest &req) {
        if (auto refusal = refuseUnlessAdmin(svc, req))
            return std::move(*refusal);
        Json list = Json::array();
        for (const PlatformStore::Company &c : platform(svc).companies)
            if (c.listed)
                list.push_back(companyJson(svc, c));
        return StandinService::json(list);
    });

    server.route("/platform/companies", Method::Post, [&svc](const QHttpServerRequest &req) {
        if (auto refusal = refuseUnlessAdmin(svc, req))
            return std::move(*refusal);
        const auto body = objectBody(req);
        if (!body)
            return StandinService::invalid(QStringLiteral("Revisa los datos e inténtalo de nuevo."));
        const QString name = qtext(body->value("name", Json())).trimmed();
        if (name.size() < 2 || name.size() > 200)
            return StandinService::invalid(QStringLiteral("Escribe el nombre de la empresa."));
        // All accounts are compared, including those the list hides, so a company cannot be named
        // "elena martín" while the seeded personal account has that name.
        for (const PlatformStore::Company &c : platform(svc).companies)
            if (c.name.compare(name, Qt::CaseInsensitive) == 0)
                return StandinService::error(
                    Status::Conflict, QStringLiteral("company_exists"), QStringLiteral("Ya hay una empresa con ese nombre."));
        const QString username = qtext(body->value("owner_username", Json()));
        const QString ownerName = qtext(body->value("owner_name", Json()));
        // The owner is checked before any id is drawn or anything is stored, so a refused request
        // leaves no company without an owner behind.
        if (const QString problem = personProblem(svc, username, body->value("owner_email", Json()), ownerName);
            !problem.isEmpty())
            return StandinService::invalid(problem);
        PlatformStore &s = platform(svc);
        PlatformStore::Company c;
        c.id = s.newId("co-");
        c.name = name;
        // Decomposing first splits an accented letter into a plain letter and a mark, and the
        // filter then drops just the mark: "Panadería Torres" becomes "PANADERIA-TORRES". Without
        // it the whole letter would go. Simplifying after the filter closes the gaps left by
        // digits and signs: "Café 24 Sol" gives "CAFE-SOL".
        c.code = name.normalized(QString::NormalizationForm_D)
                     .remove(QRegularExpression(QStringLiteral("[^A-Za-z ]")))
                     .simplified()
                     .replace(QLatin1Char(' '), QLatin1Char('-'))
                     .toUpper()
                     .left(20);
        c.plan = QStringLiteral("basico");
        const Json owner { { "id", text(s.newId("u-")) }, { "username", text(username) },
            { "email", (*body)["owner_email"] }, { "display_name", text(ownerName.trimmed()) }, { "role", "owner" },
            { "status", "active" }, { "must_change_password", true }, { "locked", false } };
        // The owner must be added before the company goes into the list, because push_back stores
        // a copy and later changes to c would not reach it.
        c.members.push_back(owner);
        s.companies.push_back(c);
        // Built from the stored copy, so the member count in the answer already includes the
        // owner.
        const Json answer { { "company", companyJson(svc, s.companies.back()) }, { "member", owner },
            { "temporary_password", text(temporaryPasswordText()) } };
        return StandinService::json(answer, Status::Created);
    });

    server.route("/platform/companies/<arg>/members", Method::Get, [&svc](const QString &id, const QHttpServerRequest &req) {
        if (auto refusal = refuseUnlessAdmin(svc, req))
            return std::move(*refusal);
        const PlatformStore::Company *c = platform(svc).company(id);
        if (!c || !c->listed)
            return noCompany();
        return StandinService::json(membersOf(svc, *c));
    });

    // Adds a person to the company's own list, also for a sample team; membersOf then shows them
    // after the service's accounts.
    server.route("/platform/companies/<arg>/members", Method::Post, [&svc](const QString &id, const QHttpServerRequest &req) {
        if (auto refusal = refuseUnlessAdmin(svc, req))
            return std::move(*refusal);
        PlatformStore::Company *c = platform(svc).company(id);
        if (!c || !c->listed)
            return noCompany();
        const auto body = objectBody(req);
        if (!body)
            return StandinService::invalid(QStringLiteral("Revisa los datos e inténtalo de nuevo."));
        static const std::set<std::string> roles { "owner", "manager", "employee" };
        const QString username = qtext(body->value("username", Json()));
        const QString name = qtext(body->value("display_name", Json()));
        if (const QString problem = personProblem(svc, username, body->value("email", Json()), name); !problem.isEmpty())
            return StandinService::invalid(problem);
        // The role is tested for being a string before get, which would throw on another type, and
        // the person's data has already passed by then.
        if (!body->value("role", Json()).is_string() || !roles.count((*body)["role"].get<std::string>()))
            return StandinService::invalid(QStringLiteral("Elige un rol."));
        const Json m { { "id", text(platform(svc).newId("u-")) }, { "username", text(username) },
            { "email", (*body)["email"] }, { "display_name", text(name.trimmed()) }, { "role", (*body)["role"] },
            { "status", "active" }, { "must_change_password", true }, { "locked", false } };
        c->members.push_back(m);
        return StandinService::json(Json { { "member", m }, { "temporary_password", text(temporaryPasswordText()) } },
            Status::Created);
    });

    // Changes the role, the status or both. Where the change is written depends on where the
    // person is kept: in the company's own list, or among the service's accounts.
    server.route("/platform/companies/<arg>/members/<arg>", Method::Patch,
        [&svc](const QString &id, const QString &memberId, const QHttpServerRequest &req) {
            if (auto refusal = refuseUnlessAdmin(svc, req))
                return std::move(*refusal);
            PlatformStore::Company *c = platform(svc).company(id);
            if (!c || !c->listed)
                return noCompany();
            const auto body = objectBody(req);
            static const std::set<std::string> roles { "owner", "manager", "employee" };
            static const std::set<std::string> statuses { "active", "disabled" };
            // A missing body yields nulls here, so the combined test below can refuse it together
            // with the other cases.
            const Json role = body ? body->value("role", Json()) : Json();
            const Json status = body ? body->value("status", Json()) : Json();
            // A null field means "leave as it is", so at least one must be present. Both are
            // validated before either is written: a good role with a bad status changes nothing.
            if (!body || (role.is_null() && status.is_null())
                || (!role.is_null() && (!role.is_string() || !roles.count(role.get<std::string>())))
                || (!status.is_null() && (!status.is_string() || !statuses.count(status.get<std::string>()))))
                return StandinService::invalid(QStringLiteral("Indica el rol o el estado."));
            // The company's own list is tried first; m points into the store, so the assignments
            // take effect at once.
            if (Json *m = memberIn(*c, memberId)) {
                if (!role.is_null())
                    (*m)["role"] = role;
                if (!status.is_null())
                    (*m)["status"] = status;
                return StandinService::json(*m);
            }
            // Only a sample team has people among the service's accounts. The company name must
            // match as well, or a member id from elsewhere could be changed through this company's
            // address.
            SampleAccount *a = c->sampleTeam ? svc.accountById(memberId) : nullptr;
            if (!a || a->companyName != c->name)
                return noMember();
            if (!role.is_null())
                a->role = qtext(role);
            // The account's status lives in the teamwork store, where membersOf reads it; the role
            // above goes on the account itself.
            if (!status.is_null())
                teamwork(svc).status[a->id] = qtext(status);
            return StandinService::json(Json::object());
        });

    server.route("/platform/companies/<arg>/members/<arg>/reset-password", Method::Post,
        [&svc](const QString &id, const QString &memberId, const QHttpServerRequest &req) {
            if (auto refusal = refuseUnlessAdmin(svc, req))
                return std::move(*refusal);
            PlatformStore::Company *c = platform(svc).company(id);
            if (!c || !c->listed)
                return noCompany();
            // Searches the joined list, so people from both sources are found. The list is a
            // temporary copy, which lives until the loop ends.
            for (const Json &m : membersOf(svc, *c))
                if (qtext(m["id"]) == memberId) {
                    Json changed = m;
                    changed["must_change_password"] = true;
                    if (Json *own = memberIn(*c, memberId))
                        *own = changed;
                    return StandinService::json(
                        Json { { "member", changed }, { "temporary_password", text(temporaryPasswordText()) } });
                }
            return noMember();
        });

    // Replaces the logo. The checks go from a missing or empty file, through the size, to the
    // format, and the old logo stays if one of them fails.
    server.route("/platform/companies/<arg>/logo", Method::Post, [&svc](const QString &id, const QHttpServerRequest &req) {
        if (auto refusal = refuseUnlessAdmin(svc, req))
            return std::move(*refusal);
        PlatformStore::Company *c = platform(svc).company(id);
        if (!c || !c->listed)
            return noCompany();
        const auto bytes = filePart(req);
        if (!bytes || bytes->isEmpty())
            return StandinService::invalid(QStringLiteral("Falta la imagen del logotipo."));
        if (bytes->size() > maxLogoBytes)
            return StandinService::error(Status::PayloadTooLarge, QStringLiteral("logo_too_large"),
                QStringLiteral("El logotipo no puede pasar de 500 KB."));
        // The format is judged by the first bytes of the content, not by the file name or the type
        // the client declares. The logo's GET route relies on only these two formats getting in.
        if (!bytes->startsWith("\x89PNG") && !bytes->startsWith("\xFF\xD8"))
            return StandinService::invalid(QStringLiteral("El logotipo debe ser una imagen PNG o JPG."));
        c->logo = *bytes;
        return StandinService::json(companyJson(svc, *c));
    });

    // Sends the raw image bytes rather than JSON. A company without a logo gets its own error
    // code, distinct from an unknown company.
    server.route("/platform/companies/<arg>/logo", Method::Get, [&svc](const QString &id, const QHttpServerRequest &req) {
        if (auto refusal = refuseUnlessAdmin(svc, req))
            return std::move(*refusal);
        const PlatformStore::Company *c = platform(svc).company(id);
        if (!c || !c->listed)
            return noCompany();
        if (!c->logo)
            return StandinService::error(
                Status::NotFound, QStringLiteral("logo_not_found"), QStringLiteral("La empresa no tiene logotipo."));
        // The type is not stored, so it is read back from the first two bytes. Whatever is not
        // JPEG must be PNG, given the upload check and the seeded logos; a third format would need
        // a case here.
        const QByteArray type = c->logo->startsWith("\xFF\xD8") ? QByteArrayLiteral("image/jpeg") : QByteArrayLiteral("image/png");
        return QHttpServerResponse(type, *c->logo);
    });
}

// Runs at program start and passes install on under this name; no other code in this namespace
// calls install.
const AreaRegistrar registrar("platform-companies", install);

} // namespace companies_area

} // namespace kivo::standin
