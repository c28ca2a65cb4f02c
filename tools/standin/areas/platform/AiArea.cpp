// "/platform/ai" and "/platform/plans": the month's AI overview of the platform, the plan and AI
// status of each company or personal account, and the plans' limits. Platform administrator only.
#include "AreaRegistry.h"
#include "PlatformStore.h"
#include "areas/teamwork/TeamworkStore.h"

#include <QHttpServer>

#include <cmath>

namespace kivo::standin {

// Named, not anonymous: the areas compile several to a file.
namespace ai_area {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponse::StatusCode;

// Gives a pointer into the store's own plan list, not a copy, or null when no plan has that code.
// The comparison is exact, so "Basico" does not find "basico".
const Json *planNamed(PlatformStore &s, const QString &code)
{
    for (const Json &p : s.plans)
        if (qtext(p["code"]) == code)
            return &p;
    return nullptr;
}

// Joins each account to its plan for the label and token limit, and to membersOf for the head
// count, adding up the totals on the way. Accounts with listed off are included here, although the
// company list leaves them out. Models, usage by model and tools are fixed figures and do not
// follow changes in the store.
Json overview(StandinService &svc)
{
    PlatformStore &s = platform(svc);
    Json companies = Json::array();
    qint64 tokens = 0, requests = 0, errors = 0, members = 0, active = 0;
    double cost = 0;
    for (const PlatformStore::Company &c : s.companies) {
        // An unknown plan code does not drop the row: p stays null, the label falls back to the
        // code itself and the token limit to 0.
        const Json *p = planNamed(s, c.plan);
        // A personal account stands for one person without asking membersOf, which would give 0
        // for the seeded u-elena because her member list is empty.
        const qint64 people = c.kind == QLatin1String("personal") ? 1 : qint64(membersOf(svc, c).size());
        // Numbers as the service writes them: some as reals, a cost as text.
        Json row { { "id", text(c.id) }, { "name", text(c.name) }, { "kind", text(c.kind) }, { "plan", text(c.plan) },
            { "plan_label", p ? (*p)["label"] : Json(text(c.plan)) }, { "ai_status", text(c.aiStatus) },
            { "token_limit", p ? (*p)["monthly_tokens"] : Json(0) }, { "members", people },
            { "tokens", c.tokens }, { "credits", double(c.tokens / 1000) }, { "requests", c.requests },
            { "cost_usd", c.id == QLatin1String("co-luna") ? Json(QString::number(c.cost, 'f', 4).toStdString()) : Json(c.cost) },
            { "errors", c.errors } };
        // The credits in the row are whole thousands of tokens: 1284500 / 1000 is an integer
        // division giving 1284, and only then is it turned into a real.
        companies.push_back(row);
        tokens += c.tokens;
        requests += c.requests;
        errors += c.errors;
        cost += c.cost;
        members += people;
        // An account counts as active from its first request on. Personal accounts are counted
        // here too, so the activity block below has to separate them.
        active += c.requests > 0 ? 1 : 0;
    }
    // Tiers and prices deliberately differ in form: tier is 1 or 2.0, and the input price is 0.15,
    // "2" or "1.5e1". Making them uniform would take away the mixed forms a client has to read.
    const Json models = Json::array({
        { { "id", "lumen-mini" }, { "provider", "lumen" }, { "tier", 1 }, { "input_per_million", 0.15 },
            { "output_per_million", 0.6 }, { "enabled", true } },
        { { "id", "lumen-pro" }, { "provider", "lumen" }, { "tier", 2.0 }, { "input_per_million", "2" },
            { "output_per_million", 8 }, { "enabled", true } },
        { { "id", "orbita-max" }, { "provider", "orbita" }, { "tier", 3 }, { "input_per_million", "1.5e1" },
            { "output_per_million", 75.0 }, { "enabled", false } },
    });
    // The latency comes in three forms: a real, a null and a key that is absent altogether.
    const Json usage = Json::array({
        { { "provider", "lumen" }, { "model", "lumen-mini" }, { "requests", 2410 }, { "input_tokens", 1480000 },
            { "output_tokens", 312000 }, { "cost_usd", 0.4092 }, { "errors", 2 }, { "avg_latency_ms", 812.6 } },
        { { "provider", "lumen" }, { "model", "lumen-pro" }, { "requests", 395 }, { "input_tokens", 41000 },
            { "output_tokens", 7800 }, { "cost_usd", "0.1444" }, { "errors", 1 }, { "avg_latency_ms", nullptr } },
        { { "provider", "orbita" }, { "model", "orbita-max" }, { "requests", 40 }, { "input_tokens", 1200 },
            { "output_tokens", 300 }, { "cost_usd", 0.0405 }, { "errors", 1 } },
    });
    Json answer = Json::object();
    answer["mode"] = "test";
    answer["providers"] = Json::array({ "lumen", "orbita" });
    answer["provisional_plans"] = true;
    // With the seed, active is 4, so active_companies is 3 and the fixed 1 stands for the personal
    // account. The split holds while exactly one personal account has requests.
    answer["activity"] = Json { { "active_users", members }, { "active_companies", active - 1 },
        { "active_personal", 1 }, { "ai_users", 7 } };
    answer["tools"] = Json::array({ { { "tool", "crear_tarea" }, { "uses", 412 } },
        { { "tool", "buscar_documentos" }, { "uses", 188.0 } }, { { "tool", "programar_reunion" }, { "uses", 97 } } });
    answer["plans"] = s.plans;
    answer["models"] = models;
    answer["companies"] = companies;
    answer["usage_by_model"] = usage;
    // Credits come from the summed tokens, not from the rows: 1850800 gives 1850. The cost is
    // rounded to four decimals, 4.8125 + 0.3675 + 1.5462 + 0.0031 = 6.7293, so that no
    // floating-point residue shows.
    answer["totals"] = Json { { "tokens", tokens }, { "cost_usd", std::round(cost * 10000) / 10000 },
        { "credits", double(tokens / 1000) }, { "requests", requests }, { "errors", errors } };
    return answer;
}

// The limits the plan editor may change, and whether each takes a real amount.
const std::pair<const char *, bool> editableKeys[] = { { "price_usd", true }, { "monthly_tokens", false },
    { "monthly_budget_usd", true }, { "max_tier", false }, { "per_minute", false }, { "per_day", false },
    { "concurrent", false }, { "web_searches", false }, { "documents", false }, { "file_analyses", false },
    { "voice_minutes", false }, { "automations", false }, { "max_members", false } };

// Accepts an amount as a JSON number or as text: 9.9 and "9.90" pass, while -1, "abc", null and
// true do not.
bool amount(const Json &v)
{
    if (v.is_number())
        return std::isfinite(v.get<double>()) && v.get<double>() >= 0;
    if (!v.is_string())
        return false;
    bool ok = false;
    const double d = qtext(v).toDouble(&ok);
    return ok && std::isfinite(d) && d >= 0;
}

// The handlers keep a reference to svc, so the service must outlive the routes. Each one asks
// refuseUnlessAdmin before it looks anything up, so a refused caller does not learn whether an id
// exists.
void install(QHttpServer &server, StandinService &svc)
{
    server.route("/platform/ai", Method::Get, [&svc](const QHttpServerRequest &req) {
        // The refusal is moved out of the optional because a QHttpServerResponse cannot be copied.
        if (auto refusal = refuseUnlessAdmin(svc, req))
            return std::move(*refusal);
        return StandinService::json(overview(svc));
    });

    // Sets the plan and AI status of one account, company or personal. Both fields are required,
    // and neither is written until every check has passed.
    server.route("/platform/ai/companies/<arg>", Method::Put, [&svc](const QString &id, const QHttpServerRequest &req) {
        if (auto refusal = refuseUnlessAdmin(svc, req))
            return std::move(*refusal);
        PlatformStore &s = platform(svc);
        PlatformStore::Company *c = s.company(id);
        if (!c)
            return StandinService::error(Status::NotFound, QStringLiteral("not_found"), QStringLiteral("Esa cuenta no existe."));
        const auto body = objectBody(req);
        static const std::set<std::string> statuses { "active", "suspended" };
        // The null default makes a missing key fail the same type test as a wrong value. That test
        // must come before get, which throws on anything but a string.
        if (!body || !body->value("plan", Json()).is_string() || !body->value("status", Json()).is_string()
            || !statuses.count((*body)["status"].get<std::string>()))
            return StandinService::invalid(QStringLiteral("Indica el plan y el estado."));
        const Json *p = planNamed(s, qtext((*body)["plan"]));
        if (!p)
            return StandinService::invalid(QStringLiteral("Ese plan no existe."));
        // The kinds of plan and account must agree in both directions: "personal-plus" fits
        // u-elena but is refused for co-rio, and "basico" the other way round.
        const bool personalPlan = qtext((*p)["kind"]) == QLatin1String("personal");
        if (personalPlan != (c->kind == QLatin1String("personal")))
            return StandinService::invalid(QStringLiteral("Ese plan no es para este tipo de cuenta."));
        c->plan = qtext((*body)["plan"]);
        c->aiStatus = qtext((*body)["status"]);
        return StandinService::json(Json { { "plan", text(c->plan) }, { "status", text(c->aiStatus) } });
    });

    // Changes one plan in place. Label and active are required, but a limit left out of the body
    // keeps its present value.
    server.route("/platform/plans/<arg>", Method::Put, [&svc](const QString &code, const QHttpServerRequest &req) {
        if (auto refusal = refuseUnlessAdmin(svc, req))
            return std::move(*refusal);
        PlatformStore &s = platform(svc);
        // Searches here rather than through planNamed, whose result is const and could not be
        // written to.
        Json *plan = nullptr;
        for (Json &p : s.plans)
            if (qtext(p["code"]) == code)
                plan = &p;
        if (!plan)
            return StandinService::error(Status::NotFound, QStringLiteral("not_found"), QStringLiteral("Ese plan no existe."));
        const auto body = objectBody(req);
        if (!body || !body->value("label", Json()).is_string() || qtext((*body)["label"]).trimmed().isEmpty())
            return StandinService::invalid(QStringLiteral("El plan necesita un nombre."));
        if (!body->value("active", Json()).is_boolean())
            return StandinService::invalid(QStringLiteral("Indica si el plan está activo."));
        // This pass only checks. Writing waits for the second loop, so one bad limit leaves the
        // whole plan as it was.
        for (const auto &[key, real] : editableKeys) {
            if (!body->contains(key))
                continue;
            const Json &v = (*body)[key];
            // Counts must be JSON integers: 500 passes, but 500.0 and "500" are refused, unlike
            // the amounts.
            const bool fine = real ? amount(v) : (v.is_number_integer() && v.get<qint64>() >= 0);
            if (!fine)
                return StandinService::invalid(QStringLiteral("Revisa el valor de «%1».").arg(QLatin1String(key)));
        }
        (*plan)["label"] = (*body)["label"];
        (*plan)["active"] = (*body)["active"];
        // Copies just the editable keys, so a code or kind in the body has no effect. Values keep
        // the form they were sent in: a price sent as "12.50" is stored as text.
        for (const auto &[key, real] : editableKeys)
            if (body->contains(key))
                (*plan)[key] = (*body)[key];
        return StandinService::json(*plan);
    });
}

// Nothing refers to this object by name; its constructor receives install during static
// initialisation, so removing it would leave the routes without their link to the registry.
const AreaRegistrar registrar("platform-ai", install);

} // namespace ai_area

} // namespace kivo::standin
