// The agenda with 300 meetings over three months: the first paint, a scroll to the end page by
// page, then three months forward and back on the calendar, against a bare QCalendarWidget above a
// QListView of the same titles in the same window. bench/ratio bench_agenda BM_Agenda BM_BareAgenda 2
#include "core/motion/MotionSettings.h"
#include "core/state/ProviderContainer.h"
#include "core/theme/AppTheme.h"
#include "features/calendar/MonthCalendar.h"
#include "features/meetings/application/MeetingsController.h"
#include "features/meetings/presentation/MeetingsScreen.h"
#include "features/reminders/data/RemindersApi.h"
#include "features/session/data/MemoryTokenStore.h"
#include "features/session/data/TokenStoreProvider.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringListModel>
#include <QVBoxLayout>

using namespace kivo;

namespace {

const QSize windowSize(1200, 800);

const std::vector<Meeting> &meetings()
{
    static const std::vector<Meeting> list = [] {
        const char *titles[] = { "Reunión semanal del equipo", "Cata de los panes nuevos",
            "Videollamada con el proveedor de café y revisión de las condiciones del contrato del año que viene",
            "Revisión del horario de verano", "Formación de seguridad alimentaria" };
        const char *people[] = { "Ana Pérez", "Bruno Díaz", "Carla Méndez" };
        std::vector<Meeting> out;
        const QDateTime base = QDateTime::currentDateTime();
        for (int i = 0; i < 300; ++i) {
            Meeting m;
            m.id = QStringLiteral("5b1d9c0e-%1").arg(100000 + i);
            m.title = QStringLiteral("%1 (%2)").arg(QString::fromUtf8(titles[i % 5])).arg(i);
            // Over three months, in the service's order.
            m.startsAt = base.addSecs(qint64(i) * 90 * 24 * 3600 / 300);
            m.isVirtual = i % 3 == 0;
            m.location = m.isVirtual ? QStringLiteral("https://meet.example/x") : QStringLiteral("Obrador");
            m.cancelled = i % 11 == 0;
            m.organizer = { QStringLiteral("u%1").arg(i % 3), QString::fromUtf8(people[i % 3]), std::nullopt };
            m.participants = { { QStringLiteral("u9"), QStringLiteral("Fabio Ruiz"), std::nullopt } };
            m.canEdit = i % 2 == 0;
            out.push_back(std::move(m));
        }
        return out;
    }();
    return list;
}

// Paints as shown, then page by page to the end; the number of pages.
int paintAndScroll(QWidget *window, QAbstractScrollArea *area)
{
    window->show();
    QCoreApplication::sendPostedEvents();
    window->repaint();
    QScrollBar *bar = area->verticalScrollBar();
    int pages = 1;
    while (bar->value() < bar->maximum()) {
        bar->setValue(bar->value() + bar->pageStep());
        area->viewport()->repaint();
        ++pages;
    }
    return pages;
}

void BM_Agenda(benchmark::State &state)
{
    ScopedMotionSettings still(true); // changes in place, as after their animation
    for (auto _ : state) {
        ProviderContainer container({
            overrideWithValue(tokenStoreProvider, std::shared_ptr<TokenStore>(std::make_shared<MemoryTokenStore>())),
            overrideFamily(meetingsControllerProvider,
                std::function<std::shared_ptr<MeetingsController>(Ref &, const MeetingView &)>(
                    [](Ref &ref, const MeetingView &view) {
                        return std::make_shared<MeetingsController>(ref, view, MeetingsController::Value::data(meetings()));
                    })),
            overrideWithValue(remindersProvider, std::vector<Reminder> {}),
        });
        QWidget window;
        window.setAttribute(Qt::WA_DontShowOnScreen);
        // In the product's theme, as the agenda always shows (its scroll bar is the theme's).
        if (!qEnvironmentVariableIsSet("KIVO_BENCH_UNTHEMED"))
            AppTheme::light().applyTo(&window);
        window.resize(windowSize);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        Account account;
        account.permissions = { QStringLiteral("meetings.schedule") };
        auto *screen = new MeetingsScreen(container, account, MeetingView::upcoming, QStringLiteral("Agenda"), true, false);
        layout->addWidget(screen);
        state.counters["pages"] = paintAndScroll(&window, screen->agendaScroll());
        if (screen->agendaScroll()->verticalScrollBar()->maximum() == 0)
            state.SkipWithError("the agenda did not scroll");
        for (int step : { 1, 1, 1, -1, -1, -1 }) {
            screen->calendar()->shift(step);
            QCoreApplication::sendPostedEvents();
            screen->agendaScroll()->viewport()->repaint();
        }
    }
}

void BM_BareAgenda(benchmark::State &state)
{
    QStringList titles;
    for (const Meeting &m : meetings())
        titles << m.title;
    for (auto _ : state) {
        QWidget window;
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.resize(windowSize);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(24, 84, 24, 0);
        auto *calendar = new QCalendarWidget;
        layout->addWidget(calendar);
        QStringListModel model(titles);
        auto *list = new QListView;
        list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        list->setModel(&model);
        layout->addWidget(list, 1);
        state.counters["pages"] = paintAndScroll(&window, list);
        for (int step : { 1, 1, 1, -1, -1, -1 }) {
            step > 0 ? calendar->showNextMonth() : calendar->showPreviousMonth();
            QCoreApplication::sendPostedEvents();
            calendar->repaint();
        }
        delete list;
    }
}

BENCHMARK(BM_Agenda)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareAgenda)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
