#pragma once

#include "StandinService.h"

#include <QDateTime>
#include <QHttpServerRequest>

#include <map>
#include <set>
#include <vector>

namespace kivo::standin {

// The team-work data of the stand-in (tasks, meetings, messages, reminders, notifications and the
// team's account states), seeded once with Spanish samples for every sample account. Moments are
// relative to the start of the stand-in so that "today" and "tomorrow" show.
struct TeamworkStore
{
    std::vector<Json> tasks; // with "company", "created_by" and "events" of our own
    std::vector<Json> meetings; // with "company" and "participants" holding each response
    std::vector<Json> messages; // {"id","from","to","body","created_at","read_at","has_photo"}
    std::map<QString, QByteArray> photos; // message id -> bytes
    std::map<QString, std::vector<Json>> reminders; // account id -> reminders
    std::map<QString, std::vector<Json>> notices; // account id -> notifications
    std::map<QString, QDateTime> snoozedUntil; // notification id -> moment
    std::map<QString, bool> managersCanManage; // company -> setting
    std::map<QString, QString> status; // account id -> "active" / "disabled"
    std::set<QString> locked; // account ids
    std::map<QString, QString> companyNames; // workspace -> name after a rename
    int next = 1000;

    QString newId(const char *prefix) { return QString::fromLatin1(prefix) + QString::number(++next); }
};

// The store, seeded on first use from the service's accounts.
TeamworkStore &teamwork(StandinService &svc);

// "company:<name>" for a company account, "personal:<id>" for a personal space.
QString workspaceOf(const SampleAccount &account);
// Everyone of the account's workspace, the account included, in the service's order.
std::vector<const SampleAccount *> workspaceMembers(StandinService &svc, const SampleAccount &account);
bool managesPeople(const SampleAccount &account); // owner or manager

// A moment as the service writes it.
std::string wire(const QDateTime &moment);
std::optional<QDateTime> fromWire(const Json &value);
std::string text(const QString &s);
QString qtext(const Json &value);

// The body of the request as an object, or nothing.
std::optional<Json> objectBody(const QHttpServerRequest &request);

} // namespace kivo::standin
