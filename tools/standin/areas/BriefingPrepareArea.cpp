// The "/briefing" request that the session validation sends to prepare the user's day. The
// briefing area proper replaces this file when it arrives.
#include "AreaRegistry.h"
#include "StandinService.h"

#include <QDateTime>
#include <QHttpServer>

namespace kivo::standin {

namespace {
void install(QHttpServer &server, StandinService &svc)
{
    server.route("/briefing", QHttpServerRequest::Method::Get, [&svc](const QHttpServerRequest &req) {
        const SampleAccount *account = svc.caller(req);
        if (!account)
            return StandinService::notAuthenticated();
        bool ok = false;
        const int offset = req.query().queryItemValue(QStringLiteral("tz_offset_minutes")).toInt(&ok);
        if (!ok)
            return StandinService::invalid(QStringLiteral("Falta la zona horaria."));
        const QDateTime local = QDateTime::currentDateTimeUtc().addSecs(qint64(offset) * 60);
        Json answer = Json::object();
        answer["date"] = local.date().toString(Qt::ISODate).toStdString();
        answer["greeting"] = QStringLiteral("Hola, %1").arg(account->displayName).toStdString();
        answer["items"] = Json::array();
        return StandinService::json(answer);
    });
}

const AreaRegistrar registrar("briefing-prepare", install);
} // namespace

} // namespace kivo::standin
