// The "/auth" area: sign-in, account, space switch and link, sign-out, password change, recovery and
// reset, registration, e-mail confirmation and deletion of a personal account.
#include "AreaRegistry.h"
#include "StandinService.h"

#include <QHttpServer>
#include <QTextStream>

#include <map>

namespace kivo::standin {

// Named, not anonymous: the areas compile several to a file.
namespace auth_area {
using Status = QHttpServerResponse::StatusCode;
using Method = QHttpServerRequest::Method;

constexpr int maxFailedSignIns = 5;
constexpr int lockSeconds = 90;

QString text(const Json &body, const char *key)
{
    const auto it = body.find(key);
    return it != body.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

void announceCode(const QString &email, const QString &code, const char *what)
{
    QTextStream(stdout) << "kivo-standin: código de " << what << " para " << email << ": " << code << "\n";
}

QHttpServerResponse weakPassword()
{
    return StandinService::error(Status::UnprocessableEntity, QStringLiteral("weak_password"),
        QStringLiteral("La nueva contraseña debe tener al menos 12 caracteres."));
}

void install(QHttpServer &server, StandinService &svc)
{
    static std::map<QString, int> failures; // identifier -> failed sign-ins in a row

    server.route("/auth/login", Method::Post, [&svc](const QHttpServerRequest &req) {
        const auto body = StandinService::body(req);
        if (!body)
            return StandinService::invalid(QStringLiteral("Faltan los datos de acceso."));
        const QString identifier = text(*body, "identifier");
        if (failures[identifier] >= maxFailedSignIns) {
            auto r = StandinService::error(Status::TooManyRequests, QStringLiteral("login_locked"),
                QStringLiteral("Demasiados intentos."));
            r.setHeader("Retry-After", QByteArray::number(lockSeconds));
            return r;
        }
        SampleAccount *account = svc.accountByIdentifier(identifier);
        if (!account || account->password != text(*body, "password")) {
            ++failures[identifier];
            return StandinService::error(Status::Unauthorized, QStringLiteral("invalid_credentials"),
                QStringLiteral("Correo, usuario o contraseña incorrectos."));
        }
        failures.erase(identifier);
        if (!account->emailVerified)
            return StandinService::error(Status::Forbidden, QStringLiteral("email_not_verified"),
                QStringLiteral("Confirma tu correo para entrar."));
        Json answer = Json::object();
        answer["token"] = svc.openSession(account->id).toStdString();
        answer["account"] = account->toJson();
        return StandinService::json(answer);
    });

    server.route("/auth/me", Method::Get, [&svc](const QHttpServerRequest &req) {
        const SampleAccount *account = svc.caller(req);
        return account ? StandinService::json(account->toJson()) : StandinService::notAuthenticated();
    });

    server.route("/auth/switch-space", Method::Post, [&svc](const QHttpServerRequest &req) {
        const SampleAccount *account = svc.caller(req);
        if (!account)
            return StandinService::notAuthenticated();
        const SampleAccount *other
            = account->linkedSpaceId ? svc.accountById(*account->linkedSpaceId) : nullptr;
        if (!other)
            return StandinService::error(Status::Conflict, QStringLiteral("no_linked_space"),
                QStringLiteral("No tienes otro espacio enlazado."));
        svc.closeSession(StandinService::bearerToken(req));
        Json answer = Json::object();
        answer["token"] = svc.openSession(other->id).toStdString();
        answer["account"] = other->toJson();
        return StandinService::json(answer);
    });

    server.route("/auth/logout", Method::Post, [&svc](const QHttpServerRequest &req) {
        if (!svc.caller(req))
            return StandinService::notAuthenticated();
        svc.closeSession(StandinService::bearerToken(req));
        return StandinService::noContent();
    });

    server.route("/auth/change-password", Method::Post, [&svc](const QHttpServerRequest &req) {
        SampleAccount *account = svc.caller(req);
        if (!account)
            return StandinService::notAuthenticated();
        const Json body = StandinService::body(req).value_or(Json::object());
        if (text(body, "current_password") != account->password)
            return StandinService::error(Status::BadRequest, QStringLiteral("wrong_password"),
                QStringLiteral("La contraseña actual no es correcta."));
        const QString next = text(body, "new_password");
        if (next.size() < 12)
            return weakPassword();
        account->password = next;
        account->mustChangePassword = false;
        return StandinService::noContent();
    });

    server.route("/auth/personal-account", Method::Delete, [&svc](const QHttpServerRequest &req) {
        SampleAccount *account = svc.caller(req);
        if (!account)
            return StandinService::notAuthenticated();
        if (account->space != QLatin1String("personal"))
            return StandinService::error(Status::Forbidden, QStringLiteral("not_personal"),
                QStringLiteral("Solo se puede eliminar una cuenta personal."));
        const Json body = StandinService::body(req).value_or(Json::object());
        if (text(body, "password") != account->password)
            return StandinService::error(Status::BadRequest, QStringLiteral("wrong_password"),
                QStringLiteral("La contraseña no es correcta."));
        svc.closeSession(StandinService::bearerToken(req));
        const QString id = account->id;
        std::erase_if(svc.accounts(), [&id](const SampleAccount &a) { return a.id == id; });
        return StandinService::noContent();
    });

    server.route("/auth/forgot-password", Method::Post, [&svc](const QHttpServerRequest &req) {
        const QString email = text(StandinService::body(req).value_or(Json::object()), "email");
        if (svc.accountByIdentifier(email)) {
            svc.codes()[email.toLower()] = QStringLiteral("135790");
            announceCode(email, QStringLiteral("135790"), "recuperación");
        }
        return StandinService::noContent();
    });

    server.route("/auth/reset-password", Method::Post, [&svc](const QHttpServerRequest &req) {
        const Json body = StandinService::body(req).value_or(Json::object());
        const QString email = text(body, "email");
        SampleAccount *account = svc.accountByIdentifier(email);
        const auto code = svc.codes().find(email.toLower());
        if (!account || code == svc.codes().end() || code->second != text(body, "code"))
            return StandinService::error(Status::BadRequest, QStringLiteral("invalid_code"),
                QStringLiteral("El código no es correcto o ha caducado."));
        const QString next = text(body, "new_password");
        if (next.size() < 12)
            return weakPassword();
        account->password = next;
        svc.codes().erase(code);
        return StandinService::noContent();
    });

    server.route("/auth/register", Method::Post, [&svc](const QHttpServerRequest &req) {
        const Json body = StandinService::body(req).value_or(Json::object());
        const QString email = text(body, "email").trimmed();
        const QString name = text(body, "display_name").trimmed();
        const QString password = text(body, "password");
        if (!email.contains(QLatin1Char('@')) || name.isEmpty())
            return StandinService::invalid(QStringLiteral("Revisa el nombre y el correo."));
        if (password.size() < 12)
            return weakPassword();
        if (svc.accountByIdentifier(email))
            return StandinService::error(Status::Conflict, QStringLiteral("email_taken"),
                QStringLiteral("Ya existe una cuenta con ese correo."));
        SampleAccount a;
        a.id = QStringLiteral("u-%1").arg(svc.accounts().size() + 1);
        a.email = email;
        a.password = password;
        a.displayName = name;
        a.role = QStringLiteral("owner");
        a.space = QStringLiteral("personal");
        a.experience = QStringLiteral("personal");
        a.sections = QStringList { "home", "chat", "calendar", "more", "settings" };
        a.permissions = QStringList { "personal.tools" };
        a.emailVerified = false;
        svc.accounts().push_back(a);
        svc.codes()[email.toLower()] = QStringLiteral("246810");
        announceCode(email, QStringLiteral("246810"), "confirmación");
        return StandinService::json(Json::object(), Status::Created);
    });

    server.route("/auth/verify-email", Method::Post, [&svc](const QHttpServerRequest &req) {
        const Json body = StandinService::body(req).value_or(Json::object());
        const QString email = text(body, "email");
        SampleAccount *account = svc.accountByIdentifier(email);
        const auto code = svc.codes().find(email.toLower());
        // The sample account without a confirmed e-mail takes the code printed beside it.
        const bool sampleCode
            = account && !account->emailVerified && text(body, "code") == QLatin1String("246810");
        if (!account || (!sampleCode && (code == svc.codes().end() || code->second != text(body, "code"))))
            return StandinService::error(Status::BadRequest, QStringLiteral("invalid_code"),
                QStringLiteral("El código no es correcto o ha caducado."));
        account->emailVerified = true;
        if (code != svc.codes().end())
            svc.codes().erase(code);
        return StandinService::noContent();
    });

    server.route("/auth/resend-code", Method::Post, [&svc](const QHttpServerRequest &req) {
        const QString email = text(StandinService::body(req).value_or(Json::object()), "email");
        if (const SampleAccount *account = svc.accountByIdentifier(email);
            account && !account->emailVerified) {
            svc.codes()[email.toLower()] = QStringLiteral("246810");
            announceCode(email, QStringLiteral("246810"), "confirmación");
        }
        return StandinService::noContent();
    });

    server.route("/auth/link", Method::Post, [&svc](const QHttpServerRequest &req) {
        SampleAccount *account = svc.caller(req);
        if (!account)
            return StandinService::notAuthenticated();
        const Json body = StandinService::body(req).value_or(Json::object());
        SampleAccount *other = svc.accountByIdentifier(text(body, "identifier"));
        if (!other || other->password != text(body, "password") || other->id == account->id)
            return StandinService::error(Status::Unauthorized, QStringLiteral("invalid_credentials"),
                QStringLiteral("Correo, usuario o contraseña incorrectos."));
        if (other->space == account->space)
            return StandinService::error(Status::Conflict, QStringLiteral("same_space"),
                QStringLiteral("Solo puedes enlazar una cuenta de empresa con un espacio personal."));
        const QString accountId = account->id;
        const QString otherId = other->id;
        account->linked = true;
        account->linkedSpaceId = otherId;
        other->linked = true;
        other->linkedSpaceId = accountId;
        return StandinService::noContent();
    });
}

const AreaRegistrar registrar("auth", install);
} // namespace auth_area

} // namespace kivo::standin
