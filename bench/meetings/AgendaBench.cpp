// The agenda with 2,000 meetings over three months: build + first paint, and the scroll to the end
// page by page, each against a bare QListView of the same titles and row heights in the same place
// (and one of one line a row); and the same for the plain list of meetings. bench/meetings/check
#include "bench/harness/BenchMain.h"
#include "bench/harness/ListBench.h"
#include "bench/harness/ScreenScene.h"
#include "features/calendar/MonthCalendar.h"
#include "features/meetings/application/MeetingsController.h"
#include "features/meetings/presentation/MeetingsScreen.h"
#include "features/reminders/data/RemindersApi.h"

#include <QListView>
#include <QScrollArea>
#include <QScrollBar>

using namespace kivo;
using namespace kivo::bench;

namespace {

constexpr int meetingCount = 2000;

const std::vector<Meeting> &meetings()
{
    static const std::vector<Meeting> list = [] {
        const char *titles[] = { "Reunión semanal del equipo", "Cata de los panes nuevos",
            "Videollamada con el proveedor de café y revisión de las condiciones del contrato del año que "
            "viene",
            "Revisión del horario de verano", "Formación de seguridad alimentaria" };
        const char *people[] = { "Ana Pérez", "Bruno Díaz", "Carla Méndez" };
        std::vector<Meeting> out;
        const QDateTime base = QDateTime::currentDateTime();
        for (int i = 0; i < meetingCount; ++i) {
            Meeting m;
            m.id = QStringLiteral("5b1d9c0e-%1").arg(100000 + i);
            m.title = QStringLiteral("%1 (%2)").arg(QString::fromUtf8(titles[i % 5])).arg(i);
            // Over three months, in the service's order.
            m.startsAt = base.addSecs(qint64(i) * 90 * 24 * 3600 / meetingCount);
            m.isVirtual = i % 3 == 0;
            m.location = m.isVirtual ? QStringLiteral("https://meet.example/x") : QStringLiteral("Obrador");
            m.cancelled = i % 11 == 0;
            m.organizer
                = { QStringLiteral("u%1").arg(i % 3), QString::fromUtf8(people[i % 3]), std::nullopt };
            m.participants = { { QStringLiteral("u9"), QStringLiteral("Fabio Ruiz"), std::nullopt } };
            m.canEdit = i % 2 == 0;
            out.push_back(std::move(m));
        }
        return out;
    }();
    return list;
}

// The agenda (a calendar above the day's meetings, in one scrolling page) or the plain list.
ListScene meetingsScene(bool agenda)
{
    Account account;
    account.permissions = { QStringLiteral("meetings.schedule") };
    MeetingsScreen *screen = nullptr;
    ListScene scene = screenScene(QSize(1200, 800),
        { overrideFamily(meetingsControllerProvider,
              std::function<std::shared_ptr<MeetingsController>(Ref &, const MeetingView &)>(
                  [](Ref &ref, const MeetingView &view) {
                      return std::make_shared<MeetingsController>(
                          ref, view, MeetingsController::Value::data(meetings()));
                  })),
            overrideWithValue(remindersProvider, std::vector<Reminder> {}) },
        [&](ProviderContainer &container) {
            return screen = new MeetingsScreen(container, account, MeetingView::upcoming,
                       agenda ? QStringLiteral("Agenda") : QStringLiteral("Reuniones"), agenda, false);
        });
    if (agenda) {
        scene.area = screen->agendaScroll();
        scene.rowHeights = [screen] {
            std::vector<int> heights;
            QListView *list = screen->list();
            for (int i = 0; i < list->model()->rowCount(); ++i)
                heights.push_back(list->visualRect(list->model()->index(i, 0)).height());
            return heights;
        };
    } else {
        scene.area = screen->list();
    }
    scene.shown = [area = scene.area] { return area->verticalScrollBar()->maximum() > 0; };
    return scene;
}

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv, [] {
        registerListBenchmarks(
            "Agenda", [] { return meetingsScene(true); }, textsOf(meetings(), &Meeting::title));
        registerListBenchmarks(
            "Meetings", [] { return meetingsScene(false); }, textsOf(meetings(), &Meeting::title));
    });
}
