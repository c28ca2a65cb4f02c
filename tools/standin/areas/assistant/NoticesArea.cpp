// "/assistant/notices" and "/assistant/plan": the caller's plan and usage notices (a critical one
// offering the upgrade once the month's budget is used up, tips while commercial tips are on), their
// dismissal, the tips preference, and the plan with the plans on offer.
#include "AreaRegistry.h"
#include "AssistantStore.h"
#include "areas/teamwork/TeamworkStore.h"

#include <QHttpServer>
#include <QHttpServerRouter>
#include <QUrl>

namespace kivo::standin {

// Named, not anonymous: the areas compile several to a file.
namespace notices_area {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponse::StatusCode;

// Builds one notice. The key identifies it for dismissal, so changing a key makes a notice that
// was already dismissed appear again.
Json notice(const QString &key, const char *priority, const QString &body, bool upgrade,
    std::optional<bool> autoDismiss, bool commercial)
{
    Json n = Json::object();
    n["key"] = text(key);
    n["priority"] = priority;
    n["text"] = text(body);
    // The action is always sent, as null when there is none, whereas auto_dismiss below is left
    // out entirely when it has no value.
    n["action"] = upgrade ? Json("upgrade") : Json(nullptr);
    if (autoDismiss)
        n["auto_dismiss"] = *autoDismiss;
    n["commercial"] = commercial;
    return n;
}

// Collects every notice that applies to the account, in display order: setup, usage, plan, then
// tips. Dismissed ones are removed at the end.
Json noticesFor(StandinService &svc, const SampleAccount &a)
{
    const AssistantAccountState &state = assistantStore(svc).of(a);
    // Becomes part of the usage keys, so dismissing a usage notice hides it for that month only:
    // next month's key is different. The month follows the server's local date.
    const QString month = QDate::currentDate().toString(QStringLiteral("yyyy-MM"));
    std::vector<Json> all;
    if (!state.configured)
        all.push_back(notice(QStringLiteral("setup:pending"), "info",
            QStringLiteral(
                "Tu empresa aún no ha activado la inteligencia artificial de KIVO para tu cuenta."),
            false, false, false));
    if (const AssistantUsageRecord *u = usageOf(svc, a)) {
        // A limit below 1 counts as fully used, which also avoids dividing by zero. The conversion
        // to double matters: 16000 of 20000 gives 0.8, where integer division would give 0.
        const double used = u->tokenLimit < 1 ? 1.0 : double(u->tokensUsed) / double(u->tokenLimit);
        // The two usage notices exclude each other: at 100 % only the critical one is added, and
        // from 80 % up to that point only the warning.
        if (used >= 1.0)
            all.push_back(notice(QStringLiteral("usage:limit:") + month, "critical",
                QStringLiteral(
                    "Has usado todo el asistente de este mes. Mejora tu plan para seguir preguntando."),
                true, false, false));
        else if (used >= 0.8)
            all.push_back(notice(QStringLiteral("usage:80:") + month, "important",
                QStringLiteral("Llevas más del 80 % del asistente de este mes."), true, false, false));
        if (u->provisional && u->kind == QLatin1String("company"))
            all.push_back(notice(QStringLiteral("plan:provisional"), "important",
                QStringLiteral("Las cuotas del plan %1 son provisionales y pueden cambiar.").arg(u->plan),
                false, true, false));
    }
    // The three tips differ on purpose in form: the first has no auto_dismiss value, the others
    // set it to true, and the last also offers the upgrade and has a "/" in its key.
    if (state.commercialTips) {
        all.push_back(notice(QStringLiteral("tip:agenda"), "info",
            QStringLiteral(
                "Pregúntame «¿Qué tengo pendiente hoy?» y te resumo tareas, reuniones y recordatorios."),
            false, std::nullopt, true));
        all.push_back(notice(QStringLiteral("tip:recordatorios"), "info",
            QStringLiteral(
                "Puedo crearte recordatorios: «Recuérdame entregar el informe mañana a las 11:30.»"),
            false, true, true));
        all.push_back(notice(QStringLiteral("tip:plan/empresa"), "info",
            QStringLiteral("Con el plan Empresa tu equipo tiene 2 millones de tokens al mes."), true, true,
            true));
    }
    Json out = Json::array();
    // Matches whole keys and applies to every notice, the critical one included. The elements can
    // be moved out because the vector is local.
    for (Json &n : all)
        if (!state.dismissed.count(qtext(n["key"])))
            out.push_back(std::move(n));
    return out;
}

// The last six parameters share one type, so swapped values would still compile. The order is
// tokens, searches, documents, voice minutes, automations and members.
Json plan(const char *code, const char *label, const char *price, bool trial, qint64 tokens, qint64 searches,
    qint64 documents, qint64 voice, qint64 automations, qint64 members)
{
    return Json { { "code", code }, { "label", label }, { "price_usd", price }, { "is_trial", trial },
        { "monthly_tokens", tokens }, { "web_searches", searches }, { "documents", documents },
        { "voice_minutes", voice }, { "automations", automations }, { "max_members", members } };
}

const std::vector<Json> &catalogue()
{
    // Built on the first call and shared afterwards. The first entry matters: the plan route falls
    // back to it when no code matches.
    static const std::vector<Json> plans {
        plan("prueba", "Prueba gratuita", "0.00", true, 20000, 10, 5, 0, 1, 3),
        plan("personal", "Personal", "9.00", false, 100000, 50, 50, 30, 3, 1),
        plan("pyme", "Pyme", "29.00", false, 500000, 200, 300, 120, 10, 15),
        plan("empresa", "Empresa", "79.00", false, 2000000, 1000, 2000, 600, 50, 100),
    };
    return plans;
}

// The notice key of a dismissal, taken from the raw path so that an encoded "/" stays in the key.
std::optional<QString> dismissedKey(const QHttpServerRequest &req)
{
    const QString path = req.url().path(QUrl::FullyEncoded);
    const QString prefix = QStringLiteral("/assistant/notices/");
    const QString suffix = QStringLiteral("/dismiss");
    // The length test leaves at least one character for the key. It also rejects
    // "/assistant/notices/dismiss", where prefix and suffix would share a slash: 26 characters
    // against 19 + 8.
    if (!path.startsWith(prefix) || !path.endsWith(suffix) || path.size() <= prefix.size() + suffix.size())
        return std::nullopt;
    const QString segment = path.mid(prefix.size(), path.size() - prefix.size() - suffix.size());
    // Checked before decoding, while a "/" belonging to the key is still "%2F". A plain slash here
    // means extra path segments, not part of a key.
    if (segment.contains(QLatin1Char('/')))
        return std::nullopt;
    // Decoding comes last, so "tip%3Aplan%2Fempresa" gives "tip:plan/empresa", the form in which
    // noticesFor() compares keys.
    return QUrl::fromPercentEncoding(segment.toUtf8());
}

void install(QHttpServer &server, StandinService &svc)
{
    server.route("/assistant/notices", Method::Get, [&svc](const QHttpServerRequest &req) {
        const SampleAccount *a = svc.caller(req);
        if (!a)
            return StandinService::notAuthenticated();
        return StandinService::json(Json { { "commercial_tips", assistantStore(svc).of(*a).commercialTips },
            { "notices", noticesFor(svc, *a) } });
    });

    server.route("/assistant/notices/preferences", Method::Put, [&svc](const QHttpServerRequest &req) {
        const SampleAccount *a = svc.caller(req);
        if (!a)
            return StandinService::notAuthenticated();
        const auto body = objectBody(req);
        // The value must be a real boolean; a missing field, a number or a string is refused and
        // the stored preference stays as it was.
        if (!body || !body->value("commercial_tips", Json()).is_boolean())
            return StandinService::invalid(QStringLiteral("Revisa la preferencia de consejos."));
        assistantStore(svc).of(*a).commercialTips = (*body)["commercial_tips"].get<bool>();
        return StandinService::json(Json { { "commercial_tips", (*body)["commercial_tips"] } });
    });

    // The router matches the decoded path, where an escaped "/" of a key is a "/" again: this one
    // route takes the rest of the path and reads the key from the raw one.
    QHttpServerRouter &router = *server.router();
    const QMetaType rest = QMetaType::fromType<QByteArray>();
    // The converter table belongs to the whole router, so the current pattern is remembered and
    // put back once this route is registered. It is empty if the type had no converter.
    const QString usual = router.converters().value(rest);
    // Must be set before the route() call below, which uses it to build the path pattern. Unlike a
    // single-segment pattern, ".+" also matches slashes.
    router.addConverter(rest, u".+");
    server.route("/assistant/notices/<arg>/dismiss", Method::Post,
        [&svc](const QByteArray &, const QHttpServerRequest &req) {
            const SampleAccount *a = svc.caller(req);
            if (!a)
                return StandinService::notAuthenticated();
            // The matched argument is ignored because it is already decoded; the key is read again
            // from the request's raw URL.
            const auto key = dismissedKey(req);
            if (!key || key->isEmpty())
                return StandinService::invalid(QStringLiteral("Aviso desconocido."));
            // Any non-empty key is accepted, whether or not such a notice is showing now.
            // Dismissing the same key twice has no further effect.
            assistantStore(svc).of(*a).dismissed.insert(*key);
            return StandinService::json(Json::object());
        });
    // Restores the table for routes registered later; left in place, ".+" would let their
    // QByteArray arguments swallow slashes too.
    if (usual.isEmpty())
        router.removeConverter(rest);
    else
        router.addConverter(rest, usual);

    server.route("/assistant/plan", Method::Get, [&svc](const QHttpServerRequest &req) {
        const SampleAccount *a = svc.caller(req);
        if (!a)
            return StandinService::notAuthenticated();
        const AssistantUsageRecord *u = usageOf(svc, *a);
        // The usage record decides the plan when there is one. Without it, a "platform" account is
        // shown "empresa" and any other "pyme".
        const QString code = u                           ? u->planCode
            : a->experience == QLatin1String("platform") ? QStringLiteral("empresa")
                                                         : QStringLiteral("pyme");
        // Starts from the first plan, "prueba", so a code missing from the catalogue still yields
        // a complete plan object.
        Json current = catalogue().front();
        for (const Json &p : catalogue())
            if (qtext(p["code"]) == code)
                current = p;
        // Here can_change only tells the client whether the account holds "plan.manage"; this area
        // has no route that changes the plan.
        return StandinService::json(
            Json { { "current", current }, { "plans", Json(catalogue()) }, { "provisional", true },
                { "how_to_change",
                    "Para cambiar de plan escríbenos a planes@demo.kivo y lo cambiamos el mismo día." },
                { "can_change", a->permissions.contains(QStringLiteral("plan.manage")) } });
    });
}

// Receives install at static initialisation; the named namespace keeps it apart from the
// registrars of other areas compiled into the same unit.
const AreaRegistrar registrar("assistant notices", install);

} // namespace notices_area

} // namespace kivo::standin
