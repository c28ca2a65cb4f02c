#include "StandinService.h"

#include <QRandomGenerator>

namespace kivo::standin {

namespace {
Json names(const QStringList &list)
{
    Json out = Json::array();
    for (const QString &s : list)
        out.push_back(s.toStdString());
    return out;
}
} // namespace

Json SampleAccount::toJson() const
{
    Json j = Json::object();
    j["id"] = id.toStdString();
    j["display_name"] = displayName.toStdString();
    j["role"] = role.toStdString();
    j["must_change_password"] = mustChangePassword;
    j["company_name"] = companyName ? Json(companyName->toStdString()) : Json();
    j["space"] = space.toStdString();
    j["linked"] = linked;
    j["experience"] = experience.toStdString();
    j["sections"] = names(sections);
    j["permissions"] = names(permissions);
    j["first_release"] = firstRelease;
    return j;
}

StandinService::StandinService() : m_accounts(sampleAccounts()) { }

SampleAccount *StandinService::accountById(const QString &id)
{
    for (auto &a : m_accounts)
        if (a.id == id)
            return &a;
    return nullptr;
}

SampleAccount *StandinService::accountByIdentifier(const QString &identifier)
{
    for (auto &a : m_accounts)
        if (a.email.compare(identifier, Qt::CaseInsensitive) == 0
            || (!a.username.isEmpty() && a.username == identifier))
            return &a;
    return nullptr;
}

QString StandinService::openSession(const QString &accountId)
{
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    const QString token
        = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof(words))
                                  .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    m_sessions[token] = accountId;
    return token;
}

void StandinService::closeSession(const QString &token)
{
    m_sessions.erase(token);
}

QString StandinService::bearerToken(const QHttpServerRequest &request)
{
    const QByteArray auth = request.value("Authorization");
    if (!auth.startsWith("Bearer "))
        return {};
    return QString::fromLatin1(auth.mid(7)).trimmed();
}

SampleAccount *StandinService::caller(const QHttpServerRequest &request)
{
    const auto it = m_sessions.find(bearerToken(request));
    return it == m_sessions.end() ? nullptr : accountById(it->second);
}

std::optional<Json> StandinService::body(const QHttpServerRequest &request)
{
    try {
        Json j = parseJson(request.body());
        if (j.is_object())
            return j;
    } catch (...) { }
    return std::nullopt;
}

QHttpServerResponse StandinService::json(const Json &value, QHttpServerResponse::StatusCode status)
{
    return QHttpServerResponse(QByteArrayLiteral("application/json"), encodeJson(value), status);
}

QHttpServerResponse StandinService::noContent()
{
    return QHttpServerResponse(QHttpServerResponse::StatusCode::NoContent);
}

QHttpServerResponse StandinService::error(
    QHttpServerResponse::StatusCode status, const QString &code, const QString &message)
{
    Json detail = Json::object();
    detail["code"] = code.toStdString();
    detail["message"] = message.toStdString();
    Json j = Json::object();
    j["detail"] = detail;
    return json(j, status);
}

QHttpServerResponse StandinService::notAuthenticated()
{
    return error(QHttpServerResponse::StatusCode::Unauthorized, QStringLiteral("not_authenticated"),
        QStringLiteral("Tu sesión ha terminado. Inicia sesión de nuevo."));
}

QHttpServerResponse StandinService::invalid(const QString &message)
{
    return error(
        QHttpServerResponse::StatusCode::UnprocessableEntity, QStringLiteral("invalid_data"), message);
}

} // namespace kivo::standin
