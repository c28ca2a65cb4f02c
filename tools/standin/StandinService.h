#pragma once

#include "core/json/Json.h"

#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace kivo::standin {

// One sample account of the stand-in, signed in with its e-mail address or user name and password.
struct SampleAccount
{
    QString id;
    QString email;
    QString username;
    QString password;
    QString displayName;
    QString role;
    QString space = QStringLiteral("company");
    QString experience = QStringLiteral("company");
    bool firstRelease = false;
    bool mustChangePassword = false;
    bool linked = false;
    bool emailVerified = true;
    std::optional<QString> companyName;
    QStringList sections;
    QStringList permissions;
    QString note; // what the account shows, for the printed list
    // The personal space linked to a company account (by id), when linked.
    std::optional<QString> linkedSpaceId;

    // The account as "/auth/me" describes it.
    Json toJson() const;
};

// The stand-in's shared state: the sample accounts and the open sessions, with the helpers every
// area uses to answer.
class StandinService
{
public:
    StandinService();

    std::vector<SampleAccount> &accounts() { return m_accounts; }
    SampleAccount *accountById(const QString &id);
    // By e-mail address (without regard to case) or user name.
    SampleAccount *accountByIdentifier(const QString &identifier);

    // A new random bearer token for the account.
    QString openSession(const QString &accountId);
    void closeSession(const QString &token);
    // The account of the request's bearer token, or nullptr.
    SampleAccount *caller(const QHttpServerRequest &request);
    // The bearer token of the request, or an empty text.
    static QString bearerToken(const QHttpServerRequest &request);

    // The request body as a JSON object, or nothing when it is not one.
    static std::optional<Json> body(const QHttpServerRequest &request);
    static QHttpServerResponse json(
        const Json &value, QHttpServerResponse::StatusCode status = QHttpServerResponse::StatusCode::Ok);
    static QHttpServerResponse noContent();
    // {"detail": {"code", "message"}}
    static QHttpServerResponse error(
        QHttpServerResponse::StatusCode status, const QString &code, const QString &message);
    static QHttpServerResponse notAuthenticated();
    static QHttpServerResponse invalid(const QString &message);

    // The e-mail codes "sent" by registration and recovery, printed on the console.
    std::map<QString, QString> &codes() { return m_codes; }

private:
    std::vector<SampleAccount> m_accounts;
    std::map<QString, QString> m_sessions; // token -> account id
    std::map<QString, QString> m_codes; // e-mail -> six-digit code
};

// The built-in sample accounts.
std::vector<SampleAccount> sampleAccounts();

} // namespace kivo::standin
