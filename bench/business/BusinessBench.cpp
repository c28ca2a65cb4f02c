// A month of 5,000 sales read into Sale records, summed and the total formatted, against nlohmann's
// bare parse of the same bytes. bench/ratio bench_business BM_SaleRecords BM_BareParse 1.5
#include "bench/harness/BenchMain.h"
#include "bench/harness/ParseBench.h"
#include "core/json/JsonReader.h"
#include "features/business/domain/Money.h"
#include "features/business/domain/Sale.h"


using namespace kivo;
using namespace kivo::bench;

namespace {

// Encoded on the first call and kept, so later calls cost only a copy of a shared QByteArray.
QByteArray answer()
{
    static const QByteArray bytes = [] {
        const char *items[] = { "Tarta de queso", "Galletas de avena", "Bizcocho de limón",
            "Pan de masa madre", "Caja de regalo variada con alfajores y brownies" };
        Json list = Json::array();
        for (int i = 0; i < 5000; ++i) {
            // Ranges from 120 to 25119. For i = 1 it is 8039, written as the number 80.39; for i =
            // 2 it is 15958, written as the string "159.38". Adding 10 to cents % 90 keeps the
            // string's decimals at two digits without padding.
            const int cents = 120 + (i * 7919) % 25000;
            // The amount in each of the forms a service may use.
            Json amount = i % 3 == 0 ? Json(cents / 100)
                : i % 3 == 1         ? Json(cents / 100.0)
                             : Json(std::to_string(cents / 100) + "." + std::to_string(10 + cents % 90));
            // Stays within 1 to 28 and is padded below, so day 5 gives "2026-03-05".
            const int day = 1 + i % 28;
            list.push_back({
                { "id", "9b2e7c4a-" + std::to_string(100000 + i) },
                { "description", std::string(items[i % 5]) + " (" + std::to_string(i % 40) + ")" },
                { "quantity", 1 + i % 12 },
                { "amount", amount },
                { "sold_on", "2026-03-" + std::string(day < 10 ? "0" : "") + std::to_string(day) },
            });
        }
        return encodeJson(list);
    }();
    return bytes;
}

void BM_BareParse(benchmark::State &state)
{
    timeBareParse(state, answer());
}

void BM_SaleRecords(benchmark::State &state)
{
    timeRead(state, answer(), [](const QByteArray &bytes) {
        double total = 0;
        // Reads every amount, so the returned text depends on all the records.
        for (const Sale &s : Sale::listFromJson(parseJson(bytes)))
            total += s.amount;
        return formatMoney(total);
    });
}

BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaleRecords)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Runs before any timing, and a wrong count ends the program with 1. The 5000 must match the
    // loop in answer().
    return runCoreBenchmarks(argc, argv, [] { return Sale::listFromJson(parseJson(answer())).size() == 5000; });
}
