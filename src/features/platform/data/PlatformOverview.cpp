/*
 * Turns the JSON of the AI overview into plain structs. PlatformOverview::fromJson() leads: it
 * reads its own fields and passes the elements of the lists through records() to the fromJson() of
 * their type. These share the helpers above them for lenient integers, money and price text. No
 * state is kept between calls, and a fault reported in a nested record ends the whole reading, so
 * there is no partly filled overview.
 */
#include "features/platform/data/PlatformOverview.h"

#include <cmath>
#include <limits>

namespace kivo {

namespace {

// Any JSON number, a real cut toward zero. A value outside the 64-bit range fails rather than
// being cast (the cast would be undefined).
qint64 asLenientInt(const JsonReader &r)
{
    const Json &j = r.json();
    // Integers are taken before the way through double, which would round large ones:
    // 9007199254740993 would become 9007199254740992.
    if (j.is_number_integer())
        return r.asInt(); // refuses unsigned values beyond the signed range
    if (!j.is_number_float())
        r.fail(QStringLiteral("expected a number, found %1").arg(QLatin1String(j.type_name())));
    // The cut comes before the range check: 3.9 gives 3 and -3.9 gives -3.
    const double cut = std::trunc(j.get<double>());
    // 2^63 is exactly representable; every double below it and at or above -2^63 fits.
    constexpr double limit = 9223372036854775808.0;
    // The bounds are uneven on purpose: -2^63 itself fits into the type, 2^63 does not. Infinity
    // and NaN are caught by the first test.
    if (!std::isfinite(cut) || cut >= limit || cut < -limit)
        r.fail(QStringLiteral("number out of range"));
    return qint64(cut);
}

qint64 lenientInt(const JsonReader &r, const char *key)
{
    const JsonReader v = r.at(key);
    return asLenientInt(v);
}

// A number, or text holding a decimal number (exponent allowed); finite only.
double money(const JsonReader &r, const char *key)
{
    return r.realOrText(key);
}

QString priceText(const JsonReader &r)
{
    // The raw JSON is searched because the price may be missing or of any kind. The text "9.90"
    // stays "9.90", the number 10 gives "10", and null gives "0".
    const auto it = r.json().find("price_usd");
    if (it == r.json().end() || it->is_null())
        return QStringLiteral("0");
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    // The shortest text that reads back as the same number; a whole real keeps ".0" (10.0 stays 10.0).
    return QString::fromStdString(it->dump());
}

std::vector<QString> strings(const JsonReader &r, const char *key)
{
    return r.stringList(key);
}

// T needs a static fromJson() that takes a reader; the result keeps the order of the array.
template<typename T>
std::vector<T> records(const JsonReader &r, const char *key)
{
    return r.list(key, [](const JsonReader &e) { return T::fromJson(e); });
}

} // namespace

PlatformPlan PlatformPlan::fromJson(const JsonReader &r)
{
    PlatformPlan p;
    p.code = r.string("code");
    p.label = r.string("label");
    p.kind = r.string("kind");
    p.monthlyTokens = lenientInt(r, "monthly_tokens");
    p.priceUsd = priceText(r);
    // The whole object is copied, including keys that have no field here, so the plan editor can
    // work from all of them.
    p.raw = r.json();
    return p;
}

PlatformModel PlatformModel::fromJson(const JsonReader &r)
{
    PlatformModel m;
    m.id = r.string("id");
    m.provider = r.string("provider");
    m.tier = lenientInt(r, "tier");
    m.inputPerMillion = money(r, "input_per_million");
    m.outputPerMillion = money(r, "output_per_million");
    m.enabled = r.boolean("enabled");
    return m;
}

CompanyUsage CompanyUsage::fromJson(const JsonReader &r)
{
    CompanyUsage c;
    c.id = r.string("id");
    c.name = r.string("name");
    c.kind = r.string("kind");
    c.plan = r.string("plan");
    const auto status = r.json().find("ai_status");
    // The kind is tested before get_ref, which throws on anything but a string. A missing, null or
    // non-text status therefore counts as not suspended instead of failing the reading, and so
    // does "Suspended", as the case must match.
    c.suspended = status != r.json().end() && status->is_string() && status->get_ref<const std::string &>() == "suspended";
    c.tokenLimit = lenientInt(r, "token_limit");
    c.members = lenientInt(r, "members");
    c.tokens = lenientInt(r, "tokens");
    c.costUsd = money(r, "cost_usd");
    c.errors = lenientInt(r, "errors");
    // Required although nothing keeps them.
    (void)r.string("plan_label");
    (void)lenientInt(r, "credits");
    (void)lenientInt(r, "requests");
    return c;
}

ModelUsage ModelUsage::fromJson(const JsonReader &r)
{
    ModelUsage u;
    // Without a latency the optional stays empty, which keeps "not known" apart from a measured 0.
    if (const auto latency = r.opt("avg_latency_ms"))
        u.avgLatencyMs = asLenientInt(*latency);
    u.provider = r.string("provider");
    u.model = r.string("model");
    const qint64 in = lenientInt(r, "input_tokens");
    const qint64 out = lenientInt(r, "output_tokens");
    // Each count may fit while their sum does not, and signed overflow is undefined in C++. The
    // builtin reports it instead: 1200 in and 300 out give 1500, while the largest value plus 1
    // fails.
    if (__builtin_add_overflow(in, out, &u.tokens))
        r.fail(QStringLiteral("token total out of range"));
    u.costUsd = money(r, "cost_usd");
    u.errors = lenientInt(r, "errors");
    (void)lenientInt(r, "requests");
    return u;
}

PlatformOverview PlatformOverview::fromJson(const JsonReader &r)
{
    PlatformOverview o;
    // Without this block the four counts keep their default of 0; when it is there, all four are
    // read from it.
    if (const auto activity = r.opt("activity")) {
        o.activeUsers = lenientInt(*activity, "active_users");
        o.activeCompanies = lenientInt(*activity, "active_companies");
        o.activePersonal = lenientInt(*activity, "active_personal");
        o.aiUsers = lenientInt(*activity, "ai_users");
    }
    // opt() only tells whether there is something to read; the list is then read by its key.
    // Otherwise tools stays empty.
    if (r.opt("tools"))
        o.tools = r.list("tools", [](const JsonReader &t) { return ToolUse { t.string("tool"), lenientInt(t, "uses") }; });
    o.mode = r.string("mode");
    o.providers = strings(r, "providers");
    o.provisionalPlans = r.boolean("provisional_plans");
    o.plans = records<PlatformPlan>(r, "plans");
    o.models = records<PlatformModel>(r, "models");
    o.companies = records<CompanyUsage>(r, "companies");
    o.usageByModel = records<ModelUsage>(r, "usage_by_model");
    // The totals are taken from the answer as they stand, not summed from the companies or models,
    // so the figures need not agree.
    const JsonReader totals = r.at("totals");
    o.tokens = lenientInt(totals, "tokens");
    o.costUsd = money(totals, "cost_usd");
    o.credits = lenientInt(totals, "credits");
    o.requests = lenientInt(totals, "requests");
    o.errors = lenientInt(totals, "errors");
    return o;
}

} // namespace kivo
