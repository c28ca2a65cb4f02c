// "/assistant/status" and "/assistant/settings": whether the assistant can answer the caller, the
// company's settings and the month's usage; the owner changes the settings.
#include "AreaRegistry.h"
#include "AssistantStore.h"
#include "areas/teamwork/TeamworkStore.h"

#include <QHttpServer>

namespace kivo::standin {

// Named, not anonymous: the areas compile several to a file.
namespace status_area {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponse::StatusCode;

// An unset per-person limit is written as null rather than left out, the same form the settings
// route accepts for removing it.
Json settingsJson(const AssistantSettings &s)
{
    return Json { { "assistant_enabled", s.assistantEnabled }, { "reminders_enabled", s.remindersEnabled },
        { "per_user_token_limit", s.perUserTokenLimit ? Json(*s.perUserTokenLimit) : Json(nullptr) } };
}

void install(QHttpServer &server, StandinService &svc)
{
    server.route("/assistant/status", Method::Get, [&svc](const QHttpServerRequest &req) {
        const SampleAccount *a = svc.caller(req);
        if (!a)
            return StandinService::notAuthenticated();
        AssistantStore &s = assistantStore(svc);
        // A copy, used only for reading. The lookup with operator[] also stores default settings
        // for a company that has none yet.
        const AssistantSettings settings = s.settings[workspaceOf(*a)];
        const auto reason = unavailableReason(svc, *a);
        Json out = Json::object();
        // Availability and reason come from one value, so the reason is null exactly when the
        // assistant is available.
        out["available"] = !reason;
        out["reason"] = reason ? Json(text(*reason)) : Json(nullptr);
        out["assistant_enabled"] = settings.assistantEnabled;
        out["reminders_enabled"] = settings.remindersEnabled;
        out["can_configure"] = canConfigure(*a);
        // Accounts without a usage record get a null usage, not zeros. The per-person limit comes
        // from the company's settings, not from the record.
        if (const AssistantUsageRecord *u = usageOf(svc, *a))
            out["usage"] = Json { { "tokens_used", u->tokensUsed }, { "token_limit", u->tokenLimit },
                { "requests", u->requests }, { "plan", text(u->plan) }, { "kind", text(u->kind) },
                { "provisional", u->provisional }, { "renews_on", text(u->renewsOn) },
                { "per_user_token_limit",
                    settings.perUserTokenLimit ? Json(*settings.perUserTokenLimit) : Json(nullptr) } };
        else
            out["usage"] = nullptr;
        return StandinService::json(out);
    });

    server.route("/assistant/settings", Method::Put, [&svc](const QHttpServerRequest &req) {
        const SampleAccount *a = svc.caller(req);
        if (!a)
            return StandinService::notAuthenticated();
        // Checked before the body is read, so an account without the right gets "forbidden" even
        // when its body is invalid.
        if (!canConfigure(*a))
            return StandinService::error(Status::Forbidden, QStringLiteral("forbidden"),
                QStringLiteral(
                    "Solo la persona dueña de la empresa puede cambiar los ajustes del asistente."));
        const auto body = objectBody(req);
        // Both switches are required in every request; only the per-person limit may be left out.
        if (!body || !body->value("assistant_enabled", Json()).is_boolean()
            || !body->value("reminders_enabled", Json()).is_boolean())
            return StandinService::invalid(QStringLiteral("Revisa los ajustes del asistente."));
        // A reference this time, so the assignments below change the stored settings.
        AssistantSettings &settings = assistantStore(svc).settings[workspaceOf(*a)];
        // Two levels tell three cases apart: outer empty means the field was not sent and the
        // limit stays, inner empty means null was sent and the limit is removed, and a number such
        // as 5000 sets it.
        std::optional<std::optional<qint64>> limit;
        if (body->contains("per_user_token_limit")) {
            const Json &value = (*body)["per_user_token_limit"];
            // Uses emplace() because assigning std::nullopt would empty the outer level and read
            // as "not sent". Zero, negative numbers and fractions such as 1.5 are refused.
            if (value.is_null())
                limit.emplace(std::nullopt);
            else if (value.is_number_integer() && value.get<qint64>() >= 1)
                limit.emplace(value.get<qint64>());
            else
                return StandinService::invalid(
                    QStringLiteral("El límite por persona debe ser un número entero mayor que cero."));
        }
        // Writing starts only after every field has been checked, so a bad limit cannot leave the
        // switches half updated.
        settings.assistantEnabled = (*body)["assistant_enabled"].get<bool>();
        settings.remindersEnabled = (*body)["reminders_enabled"].get<bool>();
        if (limit)
            settings.perUserTokenLimit = *limit;
        // Answers with the stored settings, so a limit that was not sent still appears with its
        // current value.
        return StandinService::json(settingsJson(settings));
    });
}

// Receives install at static initialisation, under the name that identifies this area.
const AreaRegistrar registrar("assistant status", install);

} // namespace status_area

} // namespace kivo::standin
