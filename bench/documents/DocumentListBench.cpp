// The documents screen with 2,000 documents: build + first paint, and the scroll to the end page by
// page, each against a bare QListView of the same titles and row heights in the same place (and one
// of one line a row). bench/documents/check-list
#include "bench/harness/BenchMain.h"
#include "bench/harness/ListBench.h"
#include "bench/harness/ScreenScene.h"
#include "features/documents/data/DocumentsApi.h"
#include "features/documents/presentation/DocumentListView.h"
#include "features/documents/presentation/DocumentsScreen.h"

#include <QScrollBar>

using namespace kivo;
using namespace kivo::bench;

namespace {

constexpr int documentCount = 2000;

const std::vector<DocumentItem> &documents()
{
    static const std::vector<DocumentItem> list = [] {
        const char *titles[] = { "Informe de ventas de marzo", "Inventario", "Proveedores",
            "Notas de la reunión con el equipo de ventas y los proveedores de harina",
            "Propuesta comercial" };
        const char *formats[] = { "pdf", "xlsx", "csv", "md", "docx" };
        std::vector<DocumentItem> out;
        for (int i = 0; i < documentCount; ++i)
            out.push_back({ QStringLiteral("d-%1").arg(i),
                QStringLiteral("%1 (%2)").arg(QString::fromUtf8(titles[i % 5])).arg(i),
                QStringLiteral("documento-%1.%2").arg(i).arg(QString::fromLatin1(formats[i % 5])),
                QString::fromLatin1(formats[i % 5]), i % 4 == 0, 812 + qint64(i) * 7919 });
        return out;
    }();
    return list;
}

ListScene documentsScene()
{
    DocumentsScreen *screen = nullptr;
    ListScene scene = screenScene(QSize(1200, 800), { overrideWithValue(documentsProvider, documents()) },
        [&](ProviderContainer &container) { return screen = new DocumentsScreen(container); });
    scene.area = screen->list();
    scene.shown = [list = screen->list()] {
        return list->rowCount() == documentCount && list->verticalScrollBar()->maximum() > 0;
    };
    return scene;
}

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv, [] {
        registerListBenchmarks("Documents", documentsScene, textsOf(documents(), &DocumentItem::title));
    });
}
