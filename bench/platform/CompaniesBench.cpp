// The platform's companies screen with 2,000 companies (no logos): build + first paint, and the
// scroll to the end page by page, each against a bare QListView of the same names and row heights
// in the same place (and one of one line a row). bench/platform/check
#include "bench/harness/BenchMain.h"
#include "bench/harness/ListBench.h"
#include "bench/harness/ScreenScene.h"
#include "features/platform/data/CompaniesApi.h"
#include "features/platform/presentation/CompaniesScreen.h"
#include "features/platform/presentation/CompanyTiles.h"

#include <QScrollBar>

using namespace kivo;
using namespace kivo::bench;

namespace {

constexpr int companyCount = 2000;

const std::vector<PlatformCompany> &companies()
{
    static const std::vector<PlatformCompany> list = [] {
        const char *trades[] = { "Panadería", "Taller", "Floristería",
            "Ferretería y Suministros Industriales del Valle", "Librería" };
        const char *surnames[] = { "Torres", "Río", "Luna", "Norte", "Sanz", "Vidal", "Gómez" };
        std::vector<PlatformCompany> out;
        for (int i = 0; i < companyCount; ++i)
            out.push_back({ QStringLiteral("co-%1").arg(100000 + i),
                QStringLiteral("%1 %2 %3")
                    .arg(QString::fromUtf8(trades[i % 5]), QString::fromUtf8(surnames[i % 7]))
                    .arg(i),
                QStringLiteral("CO-%1").arg(100000 + i), qint64(i % 30), false });
        return out;
    }();
    return list;
}

ListScene companiesScene()
{
    CompaniesScreen *screen = nullptr;
    ListScene scene = screenScene(QSize(1200, 800),
        { overrideWithValue(platformCompaniesProvider, companies()),
            overrideFamily(platformCompanyLogoProvider,
                std::function<QCoro::Task<std::optional<QByteArray>>(Ref, QString)>(
                    [](Ref, QString) -> QCoro::Task<std::optional<QByteArray>> {
                        co_return std::nullopt;
                    })) },
        [&](ProviderContainer &container) { return screen = new CompaniesScreen(container); });
    scene.area = screen->tiles();
    scene.shown = [screen] {
        return screen->body() == CompaniesScreen::Body::list && screen->tiles()->rowCount() == companyCount;
    };
    return scene;
}

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv, [] {
        registerListBenchmarks("Companies", companiesScene, textsOf(companies(), &PlatformCompany::name));
    });
}
