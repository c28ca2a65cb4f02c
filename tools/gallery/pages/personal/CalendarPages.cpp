// The calendar and study pages.
#include "Gallery.h"

#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/personal/data/PersonalApi.h"
#include "features/personal/presentation/CalendarScreen.h"
#include "features/reminders/data/RemindersApi.h"
#include "features/session/data/MemoryTokenStore.h"
#include "features/session/data/TokenStoreProvider.h"

#include <QNetworkAccessManager>
#include <QVBoxLayout>

using namespace kivo;
using namespace std::chrono_literals;

namespace {

// Counts from the scheduler's current date, so the marks keep their distance from today whatever
// the clock says. With a clock on 2 March, day(9, 9, 0) is 11 March at 09:00.
QDateTime day(int offset, int hour, int minute)
{
    return QDateTime(Scheduler::current().now().date().addDays(offset), QTime(hour, minute));
}

void calendarShots(gallery::Context &g, bool study, bool empty)
{
    // Both branches name the vector type because a conditional expression cannot take bare braces.
    // The events mix the kinds event and study, so the same data serves both pages.
    const std::vector<CalendarEvent> events = empty ? std::vector<CalendarEvent> {}
                                                    : std::vector<CalendarEvent> {
                                                          { "e1", "Cena con Lucía", "event", day(0, 20, 0) },
                                                          { "e2", "Repaso de contabilidad", "study", day(2, 17, 0) },
                                                          { "e3", "Dentista", "event", day(3, 9, 30) },
                                                          { "e4", "Examen de inglés B2", "study", day(9, 9, 0) },
                                                      };
    const std::vector<Reminder> reminders = empty ? std::vector<Reminder> {}
                                                  : std::vector<Reminder> { { "m1", "Pagar el gas", day(1, 18, 30), "none" } };
    for (const QSize size : { QSize(1200, 900), QSize(390, 900) }) {
        auto api = std::make_shared<ApiClient>(
            std::make_shared<QNetworkAccessManager>(), QStringLiteral("http://127.0.0.1:9"));
        // The empty case still overrides both lists, so they are answered locally and not through
        // the client. The container is a local of the loop and lasts until after the capture.
        ProviderContainer container({ overrideWithValue(apiClientProvider, api),
            overrideWithValue(tokenStoreProvider,
                std::shared_ptr<TokenStore>(std::make_shared<MemoryTokenStore>(QStringLiteral("tok")))),
            overrideWithValue(eventsProvider, events), overrideWithValue(remindersProvider, reminders) });
        QWidget *w = g.window(size);
        container.attachTo(w);
        auto *layout = new QVBoxLayout(w);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new CalendarScreen(container, study, w));
        g.advance(600ms);
        // Gives names such as marks-wide or empty-narrow. They say nothing about study, so the two
        // pages are told apart by their page name.
        g.capture(QStringLiteral("%1-%2").arg(empty ? QStringLiteral("empty") : QStringLiteral("marks"),
                      size.width() > 600 ? QStringLiteral("wide") : QStringLiteral("narrow")),
            w);
    }
}

} // namespace

KIVO_GALLERY_PAGE("personal_calendar")
{
    calendarShots(g, false, false);
    calendarShots(g, false, true);
}

KIVO_GALLERY_PAGE("personal_study")
{
    // The same shots as the calendar page, with the study flag handed on to CalendarScreen.
    calendarShots(g, true, false);
    calendarShots(g, true, true);
}
