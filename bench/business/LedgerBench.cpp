// The sales ledger with 2,000 sales: build + first paint, and the scroll to the end page by page,
// each against a bare QListView of the same descriptions and row heights in the same place (and one
// of one line a row). bench/business/check
#include "bench/harness/BenchMain.h"
#include "bench/harness/ListBench.h"
#include "bench/harness/ScreenScene.h"
#include "features/business/data/BusinessProviders.h"
#include "features/business/presentation/Page.h"
#include "features/business/presentation/RowList.h"
#include "features/business/presentation/SalesScreen.h"

#include <QScrollArea>
#include <QScrollBar>

using namespace kivo;
using namespace kivo::bench;

namespace {

constexpr int saleCount = 2000;

const std::vector<Sale> &sales()
{
    static const std::vector<Sale> list = [] {
        const char *names[] = { "Tarta de queso", "Galletas de avena", "Pedido para cumpleaños",
            "Pan de masa madre", "Caja de regalo variada con alfajores y brownies" };
        std::vector<Sale> out;
        for (int i = 0; i < saleCount; ++i)
            out.push_back({ QStringLiteral("s-%1").arg(i),
                QStringLiteral("%1 (%2)").arg(QString::fromUtf8(names[i % 5])).arg(i), qint64(1 + i % 4),
                12.5 * (1 + i % 5) + (i % 3) * 0.35, QDate(2026, 3, 28 - i % 27) });
        return out;
    }();
    return list;
}

ListScene salesScene()
{
    SalesScreen *screen = nullptr;
    ListScene scene = screenScene(QSize(1200, 800), { overrideWithValue(salesProvider, sales()) },
        [&](ProviderContainer &container) { return screen = new SalesScreen(container); });
    scene.area = screen->page()->scrollArea();
    scene.rowHeights = [] { return std::vector<int>(saleCount, ledger::RowList::pitch); };
    scene.shown = [screen] {
        return screen->page()->rowList()->rowCount() == saleCount
            && screen->page()->scrollArea()->verticalScrollBar()->maximum() > 0;
    };
    return scene;
}

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv,
        [] { registerListBenchmarks("Sales", salesScene, textsOf(sales(), &Sale::description)); });
}
