// The platform records: the companies read strictly, the AI overview with its lenient numbers.
#include "core/json/ReadError.h"
#include "features/platform/data/CompanyDraft.h"
#include "features/platform/data/CreatedCompany.h"
#include "features/platform/data/PlatformCompany.h"
#include "features/platform/data/PlatformOverview.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kivo;

namespace {

// Feeds JSON texts to the platform's record readers and checks the values they give or the
// ReadError they throw. Company records must match their types exactly, while the overview accepts
// several forms of number. For the overview, small builders each return a valid piece and let the
// caller swap one part of it, and the pieces are then joined into a whole reply. A failing case
// therefore differs from a good one in a single place.
Json parse(const std::string &text)
{
    return Json::parse(text);
}

// A company needs its five keys with the exact types, and one bad entry fails the whole list.
TEST(PlatformCompanies, ReadStrictly)
{
    const auto list = PlatformCompany::listFromJson(
        parse(R"([{"id":"c1","name":"Panadería Torres","code":"PAN","members":4,"has_logo":true}])"));
    EXPECT_EQ(list.at(0), (PlatformCompany { "c1", "Panadería Torres", "PAN", 4, true }));
    EXPECT_TRUE(PlatformCompany::listFromJson(parse("[]")).empty());

    // In order: a missing key, a null flag, a real where an integer belongs, a null code, an
    // object in place of the list, a list in place of an object, and a bare null. The 4.0 is
    // refused here although the overview reads the same form as 4.
    const char *cases[] = {
        R"([{"id":"c1","name":"T","code":"PAN","members":4}])",
        R"([{"id":"c1","name":"T","code":"PAN","members":4,"has_logo":null}])",
        R"([{"id":"c1","name":"T","code":"PAN","members":4.0,"has_logo":true}])",
        R"([{"id":"c1","name":"T","code":null,"members":4,"has_logo":true}])",
        R"({"id":"c1","name":"T","code":"PAN","members":4,"has_logo":true})",
        R"([["c1"]])",
        "null",
    };
    for (const char *c : cases)
        EXPECT_THROW(PlatformCompany::listFromJson(parse(c)), ReadError) << c;
}

// One answer carries two records, the company and the access of its owner, and neither may be
// missing.
TEST(PlatformCompanies, ACreationReadsTheCompanyAndTheOwnersAccess)
{
    // The member's email is null, and the read still has to succeed.
    const Json answer = parse(R"({"company":{"id":"c9","name":"Ferretería Norte","code":"FER","members":1,"has_logo":false},
        "member":{"id":"u9","username":"norte","email":null,"display_name":"Olga Norte","role":"owner","status":"active",
                  "must_change_password":true,"locked":false},
        "temporary_password":"Kivo-1234-abcd"})");
    const CreatedCompany c = CreatedCompany::fromJson(answer);
    EXPECT_EQ(c.company.name, QStringLiteral("Ferretería Norte"));
    EXPECT_EQ(c.ownerAccess.member.displayName, QStringLiteral("Olga Norte"));
    EXPECT_EQ(c.ownerAccess.temporaryPassword, QStringLiteral("Kivo-1234-abcd"));

    // Each removal works on its own copy of the answer, so every failure has a single cause.
    Json noPassword = answer;
    noPassword.erase("temporary_password");
    EXPECT_THROW(CreatedCompany::fromJson(noPassword), ReadError);
    Json noCompany = answer;
    noCompany.erase("company");
    EXPECT_THROW(CreatedCompany::fromJson(noCompany), ReadError);
}

// The key "owner_email" is in the body even when there is no address.
TEST(PlatformCompanies, TheDraftSendsANullEmailRatherThanNone)
{
    EXPECT_EQ((CompanyDraft { "Taller", "rrio", "Ramón", std::nullopt }).toJson().dump(),
        R"({"name":"Taller","owner_username":"rrio","owner_name":"Ramón","owner_email":null})");
    // An optional that holds a null QString counts as no email too. It must not go out as an empty
    // text.
    EXPECT_EQ((CompanyDraft { "Taller", "rrio", "Ramón", QString() }).toJson().dump(),
        R"({"name":"Taller","owner_username":"rrio","owner_name":"Ramón","owner_email":null})");
    EXPECT_EQ((CompanyDraft { "Taller", "rrio", "Ramón", QStringLiteral("r@rio.es") }).toJson().dump(),
        R"({"name":"Taller","owner_username":"rrio","owner_name":"Ramón","owner_email":"r@rio.es"})");
}

// --- The overview

std::string plan(const std::string &extra)
{
    // "extra" lands after the last value, so it has to start with a comma, as in ,"price_usd":10.
    // With an empty one the text contains "1000" just once, which the integer test relies on.
    return R"({"code":"p1","label":"Básico","kind":"company","monthly_tokens":1000)" + extra + "}";
}

// Swaps the first occurrence of "replace" for "with". The text must be there exactly as written,
// because std::string::replace throws when find() has returned npos. Removing a key means passing
// its comma along, as in "credits":1, with nothing in its place.
std::string company(const std::string &replace = "", const std::string &with = "")
{
    std::string c = R"({"id":"c1","name":"Taller","kind":"company","plan":"p1","plan_label":"Básico","ai_status":"active",
        "token_limit":1000,"members":3,"tokens":120,"credits":1,"requests":7,"cost_usd":0.25,"errors":0})";
    // With no replacement asked for, the piece is returned whole.
    if (!replace.empty())
        c.replace(c.find(replace), replace.size(), with);
    return c;
}

// Works like company(). The cost is text here and a number there, so the default pieces already
// cover both forms. New keys are added by replacing "errors":1, the last entry, with itself plus
// the addition.
std::string usage(const std::string &replace = "", const std::string &with = "")
{
    std::string u = R"({"provider":"lumen","model":"mini","requests":4,"input_tokens":1200,"output_tokens":300,
        "cost_usd":"0.5","errors":1})";
    if (!replace.empty())
        u.replace(u.find(replace), replace.size(), with);
    return u;
}

// "companies" and "usages" are list contents without brackets, with several entries joined by
// commas. "extra" follows the totals and starts with a comma. "totals" can be replaced whole, even
// by something that is not an object.
std::string overview(const std::string &companies, const std::string &usages, const std::string &extra = "",
    const std::string &totals = R"({"tokens":10,"cost_usd":1.5,"credits":2,"requests":3,"errors":0})")
{
    return R"({"mode":"test","providers":["lumen"],"provisional_plans":true,"plans":[)" + plan("") + R"(],
        "models":[{"id":"mini","provider":"lumen","tier":1,"input_per_million":0.15,"output_per_million":"2","enabled":true}],
        "companies":[)" + companies + R"(],"usage_by_model":[)" + usages + R"(],"totals":)" + totals + extra + "}";
}

// Any JSON number is accepted for an integer as long as its whole part fits in 64 signed bits.
// Nothing else is converted, not even text with digits.
TEST(PlatformOverviewReading, IntegersTakeAnyNumberCutTowardZero)
{
    struct Case
    {
        const char *json;
        std::optional<qint64> value; // nothing: the read fails
    };
    // Cutting goes toward zero on both sides: 4.9 gives 4, -4.9 gives -4 and -0.5 gives 0. The
    // upper limit is 9223372036854775807, so 9.2e18 fits and 1e19 does not. 18446744073709551615
    // fits only an unsigned 64-bit integer and must be refused, not wrapped around to -1.
    const Case cases[] = {
        { "4", 4 }, { "4.9", 4 }, { "-4.9", -4 }, { "0.0", 0 }, { "1e3", 1000 }, { "-0.5", 0 },
        { "9223372036854775807", std::numeric_limits<qint64>::max() },
        { "9.2e18", qint64(9200000000000000000LL) },
        { "1e19", std::nullopt }, { "-1e19", std::nullopt }, { "18446744073709551615", std::nullopt },
        { "\"5\"", std::nullopt }, { "true", std::nullopt }, { "null", std::nullopt },
        { "[5]", std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        // The position is looked up in one copy and used in another, which works because both
        // texts are equal. The four characters of "1000" make way for the case's own JSON.
        const Json j = parse(plan("").replace(plan("").find("1000"), 4, c.json));
        if (c.value) {
            EXPECT_EQ(PlatformPlan::fromJson(JsonReader(j)).monthlyTokens, *c.value);
        } else {
            EXPECT_THROW(PlatformPlan::fromJson(JsonReader(j)), ReadError);
        }
    }
    Json missing = parse(plan(""));
    // A missing key fails just like a null; it is not read as zero.
    missing.erase("monthly_tokens");
    EXPECT_THROW(PlatformPlan::fromJson(JsonReader(missing)), ReadError);
}

// Amounts may come as a JSON number or as text holding one, with a decimal point and a finite
// value.
TEST(PlatformOverviewReading, MoneyTakesANumberOrNumericText)
{
    struct Case
    {
        const char *json;
        std::optional<double> value;
    };
    // The text "12,5" is refused here although the plan editor accepts a comma from the user.
    // "NaN", "inf" and "1e400" are refused because none of them gives a finite amount.
    const Case cases[] = {
        { "12.5", 12.5 }, { "\"12.5\"", 12.5 }, { "\"12.50\"", 12.5 }, { "\"1e3\"", 1000.0 }, { "2", 2.0 },
        { "\"-0.25\"", -0.25 }, { "\"doce\"", std::nullopt }, { "\"\"", std::nullopt }, { "\"12,5\"", std::nullopt },
        { "\"NaN\"", std::nullopt }, { "\"inf\"", std::nullopt }, { "\"1e400\"", std::nullopt },
        { "true", std::nullopt }, { "null", std::nullopt }, { "{}", std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const Json j = parse(std::string(R"({"id":"m","provider":"lumen","tier":1,"input_per_million":)") + c.json
            + R"(,"output_per_million":1,"enabled":true})");
        if (c.value) {
            // Exact equality is fine for these amounts: 12.5, 1000, 2 and -0.25 all have an exact
            // binary form.
            EXPECT_EQ(PlatformModel::fromJson(JsonReader(j)).inputPerMillion, *c.value);
        } else {
            EXPECT_THROW(PlatformModel::fromJson(JsonReader(j)), ReadError);
        }
    }
}

// A plan's price is kept as text and not as an amount, so it can be shown the way it was sent.
TEST(PlatformOverviewReading, PriceTexts)
{
    // The text "9.90" keeps its zero, and 10 and 10.0 stay different. A missing or null price
    // reads "0". Even a word, a boolean or a list becomes text instead of failing the read, unlike
    // the money fields above.
    const std::pair<std::string, const char *> cases[] = {
        { R"(,"price_usd":"9.90")", "9.90" }, { R"(,"price_usd":9.9)", "9.9" }, { R"(,"price_usd":10)", "10" },
        { R"(,"price_usd":10.0)", "10.0" }, { "", "0" }, { R"(,"price_usd":null)", "0" }, { R"(,"price_usd":0.1)", "0.1" },
        { R"(,"price_usd":"gratis")", "gratis" }, { R"(,"price_usd":true)", "true" }, { R"(,"price_usd":[1])", "[1]" },
    };
    for (const auto &[extra, text] : cases) {
        SCOPED_TRACE(extra);
        const PlatformPlan p = PlatformPlan::fromJson(JsonReader(parse(plan(extra))));
        EXPECT_EQ(p.priceUsd, QString::fromUtf8(text));
        // The plan editor takes its starting values from this copy, so keys without a member of
        // their own must survive as well.
        EXPECT_EQ(p.raw, parse(plan(extra))) << "the whole object is kept";
    }
}

// Reads one overview that mixes the accepted variants, so that leniency in one place can be seen
// not to disturb the others.
TEST(PlatformOverviewReading, AGoodOverviewReads)
{
    const std::string suspended = company(R"("ai_status":"active")", R"("ai_status":"suspended")");
    // The key is removed together with its comma, so that the JSON stays valid.
    const std::string noStatus = company(R"("ai_status":"active",)", "");
    const std::string otherStatus = company(R"("ai_status":"active")", R"("ai_status":"SUSPENDED")");
    const std::string latency = usage(R"("errors":1)", R"("errors":1,"avg_latency_ms":812.9)");
    // The order of the pieces matters: the checks below index the companies as active, suspended,
    // without status and in capitals, and the second use is the one with a latency.
    const PlatformOverview o = PlatformOverview::fromJson(parse(overview(company() + "," + suspended + "," + noStatus
            + "," + otherStatus,
        usage() + "," + latency,
        R"(,"activity":{"active_users":5.7,"active_companies":2,"active_personal":1,"ai_users":3},"tools":[{"tool":"crear_tarea","uses":12.0}])")));
    // The counts follow the same rule as the plan's tokens: 5.7 people become 5, and the 12.0 uses
    // of the tool become 12.
    EXPECT_EQ(o.activeUsers, 5);
    EXPECT_EQ(o.aiUsers, 3);
    ASSERT_EQ(o.tools.size(), 1u);
    EXPECT_EQ(o.tools[0], (ToolUse { QStringLiteral("crear_tarea"), 12 }));
    EXPECT_EQ(o.mode, QStringLiteral("test"));
    EXPECT_EQ(o.providers, std::vector<QString> { QStringLiteral("lumen") });
    EXPECT_TRUE(o.provisionalPlans);
    EXPECT_EQ(o.models.at(0).outputPerMillion, 2.0);
    ASSERT_EQ(o.companies.size(), 4u);
    EXPECT_FALSE(o.companies[0].suspended);
    EXPECT_TRUE(o.companies[1].suspended);
    EXPECT_FALSE(o.companies[2].suspended) << "no ai_status";
    // Case matters, so "SUSPENDED" leaves the company active, as does any missing status.
    EXPECT_FALSE(o.companies[3].suspended) << "only the exact word";
    EXPECT_EQ(o.companies[0].costUsd, 0.25);
    // The two counts are stored as one sum, 1200 + 300 = 1500.
    EXPECT_EQ(o.usageByModel[0].tokens, 1500);
    EXPECT_EQ(o.usageByModel[0].costUsd, 0.5);
    // No latency is not the same as a latency of 0: the value stays unset, and the screen can
    // leave that part out.
    EXPECT_FALSE(o.usageByModel[0].avgLatencyMs);
    // 812.9 is cut to 812, not rounded to 813.
    EXPECT_EQ(o.usageByModel[1].avgLatencyMs, 812);
    EXPECT_EQ(o.tokens, 10);
    EXPECT_EQ(o.costUsd, 1.5);
    EXPECT_EQ(o.errors, 0);

    // Without "activity" and "tools" (or with null): zeros and no tools.
    for (const char *extra : { "", R"(,"activity":null,"tools":null)" }) {
        const PlatformOverview bare = PlatformOverview::fromJson(parse(overview(company(), usage(), extra)));
        EXPECT_EQ(bare.activeUsers + bare.activeCompanies + bare.activePersonal + bare.aiUsers, 0);
        EXPECT_TRUE(bare.tools.empty());
    }
}

// Works on its own copy of the text and changes the first occurrence, which has to be present. It
// serves parts of the overview that the builders offer no argument for, such as the mode and the
// providers.
std::string swapped(std::string s, const std::string &what, const std::string &with)
{
    return s.replace(s.find(what), what.size(), with);
}

// There is no partial result: a single bad entry anywhere makes the read throw, so a caller never
// gets an overview with silent gaps.
TEST(PlatformOverviewReading, ABrokenPieceFailsTheWholeOverview)
{
    // Each case starts from a valid overview and spoils one piece. In the token sum both numbers
    // fit by themselves, but 9223372036854775807 + 300 passes the 64-bit limit, so the addition
    // has to be checked as well. The activity may be absent, but once it is sent it must be an
    // object with all its keys.
    const std::pair<const char *, std::string> cases[] = {
        { "a use without requests", overview(company(), usage(R"("requests":4,)", "")) },
        { "a company without plan_label", overview(company(R"("plan_label":"Básico",)", ""), usage()) },
        { "a company without credits", overview(company(R"("credits":1,)", ""), usage()) },
        { "a company without requests", overview(company(R"("requests":7,)", ""), usage()) },
        { "plan_label as a number", overview(company(R"("plan_label":"Básico")", R"("plan_label":1)"), usage()) },
        { "a word as money", overview(company(R"("cost_usd":0.25)", R"("cost_usd":"barato")"), usage()) },
        { "1e19 tokens", overview(company(R"("tokens":120)", R"("tokens":1e19)"), usage()) },
        { "token sum beyond the range",
            overview(company(), usage(R"("input_tokens":1200)", R"("input_tokens":9223372036854775807)")) },
        { "latency as text", overview(company(), usage(R"("errors":1)", R"("errors":1,"avg_latency_ms":"lento")")) },
        { "totals as a list", overview(company(), usage(), "", "[]") },
        { "totals without errors", overview(company(), usage(), "", R"({"tokens":1,"cost_usd":1,"credits":1,"requests":1})") },
        { "activity missing a key", overview(company(), usage(), R"(,"activity":{"active_users":1,"active_companies":1,"active_personal":1})") },
        { "activity as a number", overview(company(), usage(), R"(,"activity":3)") },
        { "a tool without uses", overview(company(), usage(), R"(,"tools":[{"tool":"x"}])") },
        { "a provider that is not text", swapped(overview(company(), usage()), R"(["lumen"])", R"(["lumen",1])") },
        { "no mode", swapped(overview(company(), usage()), R"("mode":"test",)", "") },
        { "a list instead of an object", "[" + overview(company(), usage()) + "]" },
    };
    for (const auto &[name, json] : cases) {
        SCOPED_TRACE(name);
        EXPECT_THROW(PlatformOverview::fromJson(parse(json)), ReadError);
    }
}

} // namespace
