// Reading a 5,000-element list answer into records through the strict readers, against the bare
// parse of the same bytes.
#include "bench/harness/BenchMain.h"
#include "bench/harness/ParseBench.h"
#include "core/json/JsonReader.h"

using namespace kivo;
using namespace kivo::bench;

namespace {

enum class Status { pending, inProgress, done };
// These texts have to match the ones answer() writes under "status": a row's text is turned into a
// Status through this table.
const EnumTable<Status> statuses
    = { { Status::pending, "pending" }, { Status::inProgress, "in_progress" }, { Status::done, "done" } };

struct Row
{
    qint64 id;
    QString title;
    QString description;
    Status status;
    bool urgent;
    double amount;
    QDateTime createdAt;
    std::optional<QDateTime> dueAt;
    std::optional<QString> assignee;
    std::vector<QString> tags;

    // Row is filled by position, so the reads must stand in the order the fields are declared.
    // Moving a field without its read would put a value in the wrong member or fail to compile.
    static Row fromJson(const JsonReader &r)
    {
        return Row { r.integer("id"), r.string("title"), r.string("description"),
            r.enumeration("status", statuses), r.boolean("urgent"), r.realOrText("amount"),
            r.moment("created_at"), r.optMoment("due_at"), r.optString("assignee"), r.stringList("tags") };
    }
};

QByteArray answer()
{
    // Built on the first call and kept, so later calls return the same bytes without encoding
    // 5,000 rows again.
    static const QByteArray bytes = [] {
        Json list = Json::array();
        const char *names[] = { "Lucía Fernández", "Mateo García", "Sofía Martín", "Hugo López" };
        for (int i = 0; i < 5000; ++i) {
            // The row number picks the forms to be read. Row 0 has the amount as the text "99.90"
            // and null for both due_at and assignee; row 1 has the number 1235.5, a date and a
            // name.
            list.push_back({
                { "id", 10000 + i },
                { "title", "Revisar la propuesta de presupuesto nº " + std::to_string(i) },
                { "description",
                    "Comprobar las cifras del trimestre y enviar los comentarios al equipo de ventas." },
                { "status", i % 3 == 0 ? "pending" : (i % 3 == 1 ? "in_progress" : "done") },
                { "urgent", i % 7 == 0 },
                { "amount", i % 2 ? Json(1234.5 + i) : Json(std::to_string(99 + i) + ".90") },
                { "created_at", "2026-03-02T09:30:00.123456Z" },
                { "due_at", i % 4 ? Json("2026-03-10T17:00:00+01:00") : Json(nullptr) },
                { "assignee", i % 5 ? Json(names[i % 4]) : Json(nullptr) },
                { "tags", { "finanzas", "trimestre" } },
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

void BM_StrictRecords(benchmark::State &state)
{
    timeRead(state, answer(), [](const QByteArray &bytes) {
        // The parse is inside the lambda, so this covers the whole way from bytes to records;
        // BM_ReadOnly gives the second half alone.
        const Json j = parseJson(bytes);
        return JsonReader(j).asList([](const JsonReader &r) { return Row::fromJson(r); });
    });
}

void BM_ReadOnly(benchmark::State &state)
{
    // Parsed once before the loop, so the iterations time just the step from Json to rows.
    const Json j = parseJson(answer());
    for (auto _ : state) {
        auto rows = JsonReader(j).asList([](const JsonReader &r) { return Row::fromJson(r); });
        benchmark::DoNotOptimize(rows);
    }
}

BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrictRecords)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runCoreBenchmarks(argc, argv);
}
