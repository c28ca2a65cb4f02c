// The personal notes with 2,000 notes: build + first paint, and the scroll to the end page by page,
// each against a bare QListView of the same titles in the same place, with rows of the same mean
// height (and one of one line a row). bench/personal/check
#include "bench/harness/BenchMain.h"
#include "bench/harness/ListBench.h"
#include "bench/harness/ScreenScene.h"
#include "features/personal/data/PersonalApi.h"
#include "features/personal/presentation/NotesScreen.h"
#include "features/personal/presentation/PersonalListPage.h"
#include "features/personal/presentation/PersonalRowList.h"

#include <QScrollBar>

using namespace kivo;
using namespace kivo::bench;

namespace {

constexpr int noteCount = 2000;

const std::vector<Note> &notes()
{
    static const std::vector<Note> list = [] {
        const char *titles[] = { "Ideas para la carta de otoño", "Lista de la compra", "Pedidos de la semana",
            "Cosas que revisar con el gestor antes de presentar el trimestre", "Recetas" };
        const char *bodies[] = { "Calabaza asada, crema de castañas y un bizcocho de manzana.", "",
            "Harina, azúcar, mantequilla.",
            "Facturas de proveedores, gastos del local y el alta del nuevo empleado.", "Pan de centeno" };
        std::vector<Note> out;
        for (int i = 0; i < noteCount; ++i)
            out.push_back({ QStringLiteral("n-%1").arg(i),
                QStringLiteral("%1 (%2)").arg(QString::fromUtf8(titles[i % 5])).arg(i),
                QString::fromUtf8(bodies[i % 5]) });
        return out;
    }();
    return list;
}

ListScene notesScene()
{
    NotesScreen *screen = nullptr;
    ListScene scene = screenScene(QSize(1200, 800), { overrideWithValue(notesProvider, notes()) },
        [&](ProviderContainer &container) { return screen = new NotesScreen(container); });
    PersonalRowList *list = screen->page()->list();
    scene.area = list;
    // The rows' own heights stay inside the list: the bare rows take their mean.
    scene.rowHeights = [list] {
        const int content = list->verticalScrollBar()->maximum() + list->viewport()->height();
        return std::vector<int>(noteCount, content / noteCount);
    };
    scene.shown
        = [list] { return list->rowCount() == noteCount && list->verticalScrollBar()->maximum() > 0; };
    return scene;
}

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(
        argc, argv, [] { registerListBenchmarks("Notes", notesScene, textsOf(notes(), &Note::title)); });
}
