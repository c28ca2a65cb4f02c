// Reading an AI overview of 2,000 companies, 50 plans, 20 models and 200 usage rows into
// PlatformOverview, against nlohmann's bare parse of the same bytes.
// bench/ratio bench_platform BM_PlatformOverview BM_BareParse 1.5
#include "bench/harness/BenchMain.h"
#include "bench/harness/ParseBench.h"
#include "features/platform/data/PlatformOverview.h"

#include <string>

using namespace kivo;
using namespace kivo::bench;

namespace {

// Numbers as the service writes them: reals where integers are meant, money as numbers and as text.
QByteArray answer()
{
    // Built once and then shared: returning the QByteArray copies no bytes, and neither benchmark
    // encodes the answer again.
    static const QByteArray bytes = [] {
        const char *trades[] = { "Panadería", "Taller", "Floristería", "Ferretería", "Librería", "Peluquería",
            "Frutería", "Carpintería", "Óptica", "Farmacia" };
        const char *surnames[] = { "Torres", "Río", "Luna", "Norte", "Sanz", "Vidal", "Gómez", "Iglesias",
            "Muñoz", "Herrero" };
        Json plans = Json::array();
        for (int i = 0; i < 50; ++i) {
            Json p { { "code", "plan-" + std::to_string(i) }, { "label", "Plan " + std::to_string(i + 1) },
                { "kind", i % 5 == 4 ? "personal" : "company" } };
            // The price takes three forms in turn: plan 0 has the text "9.90", plan 1 the integer
            // 11 and plan 2 the real 12.5.
            if (i % 3 == 0)
                p["price_usd"] = std::to_string(9 + i) + ".90";
            else if (i % 3 == 1)
                p["price_usd"] = 10 + i;
            else
                p["price_usd"] = 10.5 + i;
            p["monthly_tokens"] = 500000 + i * 100000;
            p["monthly_budget_usd"] = "25.00";
            p["max_tier"] = i % 3 + 1;
            p["per_minute"] = 20;
            p["per_day"] = 500.0;
            p["concurrent"] = 2;
            p["web_searches"] = 100;
            p["documents"] = 50;
            p["file_analyses"] = 30;
            p["voice_minutes"] = 60;
            p["automations"] = 5;
            p["max_members"] = 5 + i;
            p["active"] = i % 7 != 0;
            plans.push_back(p);
        }
        Json models = Json::array();
        // The tier is a real here, while a plan's max_tier is an integer. The input price is a
        // number and the output price text, "2" for model 0. Models 3, 7, 11, 15 and 19 are
        // disabled.
        for (int i = 0; i < 20; ++i)
            models.push_back({ { "id", "modelo-" + std::to_string(i) }, { "provider", i % 2 ? "lumen" : "orbita" },
                { "tier", i % 3 + 1.0 }, { "input_per_million", 0.15 * (i + 1) },
                { "output_per_million", std::to_string(2 * (i + 1)) }, { "enabled", i % 4 != 3 } });
        Json companies = Json::array();
        for (int i = 0; i < 2000; ++i) {
            // One in ten is a personal account: 200 of the 2,000, which agrees with
            // active_personal and active_companies below.
            const bool personal = i % 10 == 9;
            // Company 123 takes trade 3, surname 12 % 10 = 2 and its own number: "Ferretería Luna
            // 123". The number keeps company names distinct once trades and surnames come round
            // again.
            const std::string name = personal ? std::string("Cuenta personal ") + surnames[i % 10]
                                              : std::string(trades[i % 10]) + " " + surnames[(i / 10) % 10] + " "
                    + std::to_string(i);
            // The plan and the token limit both follow i % 50, as the plans above do: company 123
            // is on plan-23, labelled "Plan 24", with 500,000 + 23 × 100,000 = 2,800,000 tokens.
            // With fewer plans in the list, this 50 must shrink too, or companies would name plans
            // that are not there. Every fourth cost is text, "4.4092" for company 4.
            companies.push_back({ { "id", "co-" + std::to_string(100000 + i) }, { "name", name },
                { "kind", personal ? "personal" : "company" }, { "plan", "plan-" + std::to_string(i % 50) },
                { "plan_label", "Plan " + std::to_string(i % 50 + 1) },
                { "ai_status", i % 17 == 0 ? "suspended" : "active" }, { "token_limit", 500000 + (i % 50) * 100000 },
                { "members", personal ? 1 : 3 + i % 12 }, { "tokens", 1000.0 * (i % 400) },
                { "credits", double(i % 400) }, { "requests", 10 + i % 900 },
                { "cost_usd", i % 4 == 0 ? Json(std::to_string(i % 90) + ".4092") : Json(0.0031 * i) },
                { "errors", i % 13 == 0 ? 1 : 0 } });
        }
        Json usage = Json::array();
        for (int i = 0; i < 200; ++i) {
            // Each of the 20 models gets ten rows, with the provider it has in the models list:
            // row 21 is modelo-1 from lumen, as is row 1.
            Json u { { "provider", i % 2 ? "lumen" : "orbita" }, { "model", "modelo-" + std::to_string(i % 20) },
                { "requests", 100 + i }, { "input_tokens", 14800.0 * i }, { "output_tokens", 3120 * i },
                { "cost_usd", i % 2 ? Json(0.4092 * i) : Json("0.1444") }, { "errors", i % 5 } };
            // Row 0 has a null latency, row 1 has 813.6 and row 2 lacks the key, and so on in
            // threes, so both null and a missing key are read.
            if (i % 3 != 2)
                u["avg_latency_ms"] = i % 3 ? Json(812.6 + i) : Json(nullptr);
            usage.push_back(u);
        }
        Json tools = Json::array();
        for (const char *t : { "crear_tarea", "buscar_documentos", "programar_reunion", "resumen_del_dia" })
            tools.push_back({ { "tool", t }, { "uses", 412 } });
        Json o = Json::object();
        o["mode"] = "test";
        o["providers"] = Json::array({ "lumen", "orbita" });
        o["provisional_plans"] = true;
        o["activity"] = { { "active_users", 21000 }, { "active_companies", 1800 }, { "active_personal", 200 },
            { "ai_users", 9000 } };
        o["tools"] = tools;
        o["plans"] = plans;
        o["models"] = models;
        o["companies"] = companies;
        o["usage_by_model"] = usage;
        // Fixed figures, not sums of the rows above, so they cannot serve to check the lists.
        o["totals"] = { { "tokens", 199000000 }, { "cost_usd", 5123.5 }, { "credits", 199000.0 },
            { "requests", 910000 }, { "errors", 170 } };
        return encodeJson(o);
    }();
    return bytes;
}

void BM_BareParse(benchmark::State &state)
{
    timeBareParse(state, answer());
}

void BM_PlatformOverview(benchmark::State &state)
{
    // Parse and conversion are timed together; what this takes beyond BM_BareParse is the cost of
    // filling PlatformOverview.
    timeRead(state, answer(), [](const QByteArray &bytes) { return PlatformOverview::fromJson(parseJson(bytes)); });
}

BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlatformOverview)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runCoreBenchmarks(argc, argv, [] {
        const PlatformOverview o = PlatformOverview::fromJson(parseJson(answer()));
        // These counts repeat the loop bounds in answer(), so a change there needs the same change
        // here. They tell a reader that drops rows from one that is really faster.
        return o.companies.size() == 2000 && o.plans.size() == 50 && o.models.size() == 20 && o.usageByModel.size() == 200;
    });
}
