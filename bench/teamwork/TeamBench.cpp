// The team screen with 2,000 people: build + first paint, and the scroll to the end page by page,
// each against a bare QListView of the same names and row heights in the same place (and one of
// one line a row). bench/teamwork/check
#include "bench/harness/BenchMain.h"
#include "bench/harness/ListBench.h"
#include "bench/harness/ScreenScene.h"
#include "features/team/application/TeamController.h"
#include "features/team/presentation/TeamScreen.h"

#include <QScrollBar>

using namespace kivo;
using namespace kivo::bench;

namespace {

constexpr int memberCount = 2000;

// Built on the first call and kept for the whole run, so the team screen and the plain lists'
// texts come from the same members.
const TeamData &team()
{
    static const TeamData data = [] {
        const char *names[]
            = { "Lucía Fernández", "Mateo García", "Sofía Martín de la Vega", "Hugo López", "Carmen Ruiz" };
        const char *roles[] = { "manager", "employee", "employee", "employee", "owner" };
        TeamData d;
        for (int i = 0; i < memberCount; ++i) {
            Member m;
            m.id = QStringLiteral("u-%1").arg(i);
            m.username = QStringLiteral("persona%1").arg(i);
            // The index is appended because the five names repeat: member 7 takes entry 2 and
            // becomes "Sofía Martín de la Vega 7", an employee.
            m.displayName = QStringLiteral("%1 %2").arg(QString::fromUtf8(names[i % 5])).arg(i);
            m.role = QString::fromLatin1(roles[i % 5]);
            // The flags run on strides of 7, 11 and 3 and so combine: member 21 is inactive and
            // must change its password, but is not locked.
            m.active = i % 7 != 0;
            m.locked = i % 11 == 0;
            m.mustChangePassword = i % 3 == 0;
            d.members.push_back(std::move(m));
        }
        d.canManage = true;
        d.managersCanManageEmployees = true;
        return d;
    }();
    return data;
}

ListScene teamScene()
{
    // Matches member 4 of the data, whose role is also owner.
    Account owner;
    owner.id = QStringLiteral("u-4");
    owner.role = QStringLiteral("owner");
    owner.permissions = { QStringLiteral("team.view"), QStringLiteral("team.settings") };
    // Set by reference from the builder below, so screenScene has to run that builder before it
    // returns: the code after it uses the pointer.
    TeamScreen *screen = nullptr;
    ListScene scene = screenScene(QSize(1200, 800),
        { overrideWith(teamControllerProvider, NotifierProvider<TeamController>::Factory([](Ref &ref) {
            return std::make_shared<TeamController>(ref, TeamController::Value::data(team()));
        })) },
        [&](ProviderContainer &container) { return screen = new TeamScreen(container, owner); });
    scene.area = screen->list();
    // True only once the list exists and has something to scroll; a list that fits its viewport
    // keeps a maximum of 0.
    scene.shown = [screen] { return screen->list() && screen->list()->verticalScrollBar()->maximum() > 0; };
    return scene;
}

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv,
        [] { registerListBenchmarks("Team", teamScene, textsOf(team().members, &Member::displayName)); });
}
