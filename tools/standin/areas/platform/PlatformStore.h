#pragma once

#include "StandinService.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace kivo::standin {

// The platform administration's data: the client companies with their people and logos, the plans,
// the models and the month's AI use. Only the platform administrator may reach it.
struct PlatformStore
{
    struct Company
    {
        QString id;
        QString name;
        QString code;
        QString kind = QStringLiteral("company"); // "personal" for a personal account
        QString plan;
        QString aiStatus = QStringLiteral("active");
        std::vector<Json> members; // as "/team/members" writes them; empty for a sample company (below)
        bool sampleTeam = false; // its people are the stand-in's sample accounts
        std::optional<QByteArray> logo;
        bool listed = true; // false for a personal account: only the AI overview shows it
        qint64 tokens = 0, requests = 0, errors = 0;
        double cost = 0;
    };
    std::vector<Company> companies;
    std::vector<Json> plans;
    int next = 7000;

    Company *company(const QString &id);
    QString newId(const char *prefix) { return QString::fromLatin1(prefix) + QString::number(++next); }
};

PlatformStore &platform(StandinService &svc);

// Nothing when the caller is the platform administrator; otherwise the refusal to answer.
std::optional<QHttpServerResponse> refuseUnlessAdmin(StandinService &svc, const QHttpServerRequest &req);

// The people of a company as the service lists them.
Json membersOf(StandinService &svc, const PlatformStore::Company &company);

QString temporaryPasswordText();

} // namespace kivo::standin
