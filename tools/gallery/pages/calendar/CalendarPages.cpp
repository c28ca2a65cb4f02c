/*
 * Pictures the month calendar, filled with fixed marks, at two widths. Each picture builds a new
 * calendar in a holder widget, optionally selects a day or shifts the month, lets time pass and
 * hands the holder over to be captured. The height follows from the calendar, so it is asked for
 * only after the action has run.
 */
#include "Gallery.h"

#include "features/calendar/MonthCalendar.h"

#include <QVBoxLayout>

using namespace kivo;
using namespace std::chrono_literals;

namespace {

// The gallery's clock stands at 2 March 2026, 09:00: marks around it.
std::vector<CalendarMark> sampleMarks()
{
    auto at = [](int m, int d, int h, int min) { return QDateTime(QDate(2026, m, d), QTime(h, min)); };
    // The three marks on 2 March are not in time order. One title contains markup, one mark falls
    // in the last minute of March and two lie in April.
    return {
        { at(3, 2, 9, 30), QStringLiteral("Reunión semanal del equipo"), QStringLiteral("groups") },
        { at(3, 2, 12, 0), QStringLiteral("Llamar a la gestoría por el cierre del trimestre y los pagos pendientes "
                                          "de proveedores antes del viernes"),
            QStringLiteral("notifications") },
        { at(3, 2, 8, 15), QStringLiteral("Revisar correo"), QStringLiteral("notifications") },
        { at(3, 5, 10, 0), QStringLiteral("Videollamada con el proveedor de café"), QStringLiteral("videocam") },
        { at(3, 12, 16, 30), QStringLiteral("Presentación de resultados"), QStringLiteral("groups") },
        { at(3, 19, 11, 0), QStringLiteral("<b>Formación</b> de seguridad"), QStringLiteral("groups") },
        { at(3, 31, 23, 59), QStringLiteral("Cierre de mes"), QStringLiteral("notifications") },
        { at(4, 7, 9, 0), QStringLiteral("Auditoría"), QStringLiteral("groups") },
        { at(4, 14, 18, 0), QStringLiteral("Cena de equipo"), QStringLiteral("event") },
    };
}

void shoot(gallery::Context &g, const QString &name, int width, const std::function<void(MonthCalendar *)> &act)
{
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    auto *calendar = new MonthCalendar(sampleMarks(), holder);
    column->addWidget(calendar);
    column->addStretch();
    // An empty function leaves the calendar as it was built, as in the "today" pictures.
    if (act)
        act(calendar);
    g.advance(300ms);
    // The 32 is twice the 16 passed to shot: a width of 390 asks for the height at 358 and adds 32
    // back. The result is at least 200.
    const int height = calendar->heightForWidth(width - 32) + 32;
    g.shot(name, holder, { QSize(width, std::max(height, 200)), 16, true });
}

} // namespace

KIVO_GALLERY_PAGE("month_calendar")
{
    for (const auto &[suffix, width] : { std::pair { "wide", 1200 }, std::pair { "narrow", 390 } }) {
        const QString s = QString::fromLatin1(suffix);
        shoot(g, QStringLiteral("today-") + s, width, {});
        shoot(g, QStringLiteral("selected-") + s, width, [](MonthCalendar *c) { c->select(QDate(2026, 3, 5)); });
        // Selects first and shifts afterwards, so the chosen day is in March; the next picture
        // shifts first and then picks 14 April, which has a mark.
        shoot(g, QStringLiteral("other_month-") + s, width, [](MonthCalendar *c) {
            c->select(QDate(2026, 3, 19));
            c->shift(1);
        });
        shoot(g, QStringLiteral("other_month_selected-") + s, width, [](MonthCalendar *c) {
            c->shift(1);
            c->select(QDate(2026, 4, 14));
        });
        // No sample mark falls on 25 March.
        shoot(g, QStringLiteral("empty_day-") + s, width, [](MonthCalendar *c) { c->select(QDate(2026, 3, 25)); });
    }
}
