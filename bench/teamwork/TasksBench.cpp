// Reading a realistic 2,000-task list answer into Task records, against nlohmann's bare parse of the
// same bytes. bench/ratio bench_tasks BM_TaskRecords BM_BareParse 1.5
#include "bench/harness/BenchMain.h"
#include "bench/harness/ParseBench.h"
#include "core/json/JsonReader.h"
#include "features/tasks/domain/Task.h"


using namespace kivo;
using namespace kivo::bench;

namespace {

// Builds the answer on the first call and keeps the bytes, so both benchmarks and the check in
// main read identical input. The bytes are passed as an argument to the timing helpers, which puts
// the building before any timed loop.
QByteArray answer()
{
    static const QByteArray bytes = [] {
        const char *people[][2] = { { "u1", "Lucía Fernández" }, { "u2", "Mateo García" },
            { "u3", "Sofía Martín" }, { "u4", "Hugo López" }, { "u5", "Carmen Ruiz Navarro" } };
        const char *titles[] = { "Revisar el presupuesto del trimestre", "Llamar al proveedor de harina",
            "Preparar el inventario del almacén", "Actualizar la carta de temporada",
            "Enviar las facturas pendientes" };
        const char *statuses[] = { "pending", "in_progress", "completed" };
        const char *priorities[] = { "low", "medium", "high" };
        Json list = Json::array();
        for (int i = 0; i < 2000; ++i) {
            Json assignees = Json::array();
            for (int k = 0; k < i % 3 + 1; ++k) {
                // Neighbours modulo 5, at most three of them, so no task lists a person twice:
                // task 7 gets 7 % 3 + 1 = 2 assignees, u3 and u4.
                const auto &p = people[(i + k) % 5];
                assignees.push_back({ { "id", p[0] }, { "display_name", p[1] } });
            }
            // Three shapes of due date: null for every fifth task, no zone or fraction when i % 5
            // is 1, milliseconds with Z otherwise. The day stays within 10 to 27, always two
            // digits and valid in March; task 7 is due on the 17th.
            Json due = nullptr;
            if (i % 5 == 1)
                due = "2026-03-" + std::to_string(10 + i % 18) + "T17:00:00";
            else if (i % 5 != 0)
                due = "2026-03-" + std::to_string(10 + i % 18) + "T16:30:00.000Z";
            list.push_back({
                { "id", "7f3c2a1e-" + std::to_string(100000 + i) },
                { "title", std::string(titles[i % 5]) + " (" + std::to_string(i) + ")" },
                { "description",
                    i % 4 == 0 ? std::string()
                               : "Comprobar las cifras con contabilidad y dejar una nota en la ficha del "
                                 "cliente antes del cierre de la semana." },
                { "priority", priorities[i % 3] },
                { "status", statuses[(i / 3) % 3] },
                { "due_at", due },
                { "assignees", assignees },
                { "can_edit", i % 2 == 0 },
                { "can_change_status", true },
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

void BM_TaskRecords(benchmark::State &state)
{
    // The parse is timed together with the conversion, so the ratio to the bare parse covers the
    // whole way from bytes to records.
    timeRead(state, answer(), [](const QByteArray &bytes) { return Task::listFromJson(parseJson(bytes)); });
}

BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TaskRecords)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // True only when every entry comes back as a task; a reader that skipped some would have less
    // work to time.
    return runCoreBenchmarks(argc, argv, [] { return Task::listFromJson(parseJson(answer())).size() == 2000; });
}
