// "/notifications": the caller's pending notifications, read and snooze.
#include "AreaRegistry.h"
#include "TeamworkStore.h"

#include <QHttpServer>

namespace kivo::standin {

// Named, not anonymous: the areas compile several to a file.
namespace notifications_area {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponse::StatusCode;

// Also the answer for a notice in someone else's list, because only the caller's own list is
// searched.
QHttpServerResponse missing()
{
    return StandinService::error(
        Status::NotFound, QStringLiteral("not_found"), QStringLiteral("El aviso ya no existe."));
}

void install(QHttpServer &server, StandinService &svc)
{
    server.route("/notifications", Method::Get, [&svc](const QHttpServerRequest &req) {
        const SampleAccount *a = svc.caller(req);
        if (!a)
            return StandinService::notAuthenticated();
        TeamworkStore &s = teamwork(svc);
        const QDateTime now = QDateTime::currentDateTime();
        Json answer = Json::array();
        for (const Json &n : s.notices[a->id]) {
            // A notice is hidden only while its snooze time lies ahead. Once that passes it shows
            // again by itself, with no timer and no clearing of the entry.
            const auto until = s.snoozedUntil.find(qtext(n["id"]));
            if (until == s.snoozedUntil.end() || until->second <= now)
                answer.push_back(n);
        }
        return StandinService::json(answer);
    });

    server.route(
        "/notifications/<arg>/read", Method::Post, [&svc](const QString &id, const QHttpServerRequest &req) {
            const SampleAccount *a = svc.caller(req);
            if (!a)
                return StandinService::notAuthenticated();
            auto &list = teamwork(svc).notices[a->id];
            for (auto it = list.begin(); it != list.end(); ++it)
                if (qtext((*it)["id"]) == id) {
                    // Reading removes the notice, so a second read of the same id is answered as
                    // missing. Erasing invalidates the iterator, so the loop must be left right
                    // here.
                    list.erase(it);
                    return StandinService::json(Json::object());
                }
            return missing();
        });

    server.route("/notifications/<arg>/snooze", Method::Post,
        [&svc](const QString &id, const QHttpServerRequest &req) {
            const SampleAccount *a = svc.caller(req);
            if (!a)
                return StandinService::notAuthenticated();
            const auto body = objectBody(req);
            // A missing body or field becomes null and fails the integer check, as do 1.5 and
            // "10"; zero and negative numbers are refused too.
            const Json minutes = body ? body->value("minutes", Json()) : Json();
            if (!minutes.is_number_integer() || minutes.get<int>() <= 0)
                return StandinService::invalid(QStringLiteral("Indica los minutos."));
            TeamworkStore &s = teamwork(svc);
            for (const Json &n : s.notices[a->id])
                if (qtext(n["id"]) == id) {
                    // Counted from now, so 15 minutes means 900 seconds ahead, and a new snooze
                    // replaces the earlier time instead of adding to it. The notice itself stays
                    // in the list.
                    s.snoozedUntil[id] = QDateTime::currentDateTime().addSecs(minutes.get<int>() * 60);
                    return StandinService::json(Json::object());
                }
            return missing();
        });
}

const AreaRegistrar registrar("notifications", install);

} // namespace notifications_area

} // namespace kivo::standin
