// The month calendar under Europe/Madrid: its grid, months and years, marks by local day (also on
// the days the clocks change), selection by mouse and keys, the agenda, and what assistive
// technology reads.
#include "Await.h"
#include "PixelCount.h"

#include "core/async/ManualScheduler.h"
#include "core/theme/AppTheme.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/TextPaint.h"
#include "features/calendar/MonthCalendar.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QTimeZone>

#include <cmath>
#include <memory>

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

namespace {

// Checks a month calendar by what it reports, what it paints and what it offers to assistive
// technology. Each test calls build, which sets up a manual clock, the scheduler that uses it and
// a root widget, and returns a calendar that the root owns. Animated changes advance only when a
// test moves the clock, and the calendar's today is the moment given to build. click, press and
// fillOf turn days and buttons into events and pixels, while the agenda tests set the height it
// predicts, or a painting done in parts, against a full one.
QDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// The text has to end in Z: with it Qt gives a UTC moment, without it the same text would be read
// as local time. Text that cannot be parsed gives an invalid moment, not an error.
QDateTime utc(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// Titles are decoded as UTF-8 because the tests pass accents and Arabic script; icon names are
// plain ASCII.
CalendarMark mark(const QDateTime &when, const char *title, const char *icon = "event")
{
    return CalendarMark { when, QString::fromUtf8(title), QString::fromLatin1(icon) };
}

// Keeps the order of the marks, so comparing the result checks their sequence as well as which
// ones are there.
QStringList titles(const std::vector<CalendarMark> &marks)
{
    QStringList out;
    for (const CalendarMark &m : marks)
        out << m.title;
    return out;
}

class MonthCalendarTest : public ::testing::Test
{
protected:
    // A calendar built at `now`, shown 420 wide in the light theme.
    MonthCalendar *build(const QDateTime &now, std::vector<CalendarMark> marks = {})
    {
        // The clock and its scheduler have to be in place before the calendar is made, because the
        // calendar takes its today from them while it is being built.
        clock = std::make_unique<ManualScheduler>(now);
        scoped = std::make_unique<ScopedScheduler>(*clock);
        root = std::make_unique<QWidget>();
        AppTheme::light().applyTo(root.get());
        // The root owns the calendar, so the returned pointer is good until the next build or the
        // end of the test.
        auto *calendar = new MonthCalendar(std::move(marks), root.get());
        root->resize(420, 700);
        // A widget without a height for its width answers -1, and 600 is used in that case.
        calendar->setGeometry(0, 0, 420, calendar->heightForWidth(420) > 0 ? calendar->heightForWidth(420) : 600);
        root->show();
        // Lets the show and layout events run, so that day rectangles and button positions are
        // settled before a test reads them.
        drainEvents();
        return calendar;
    }
    // dayRect answers in the calendar's coordinates while the event goes to the grid, so the
    // centre is mapped into the grid first.
    void click(MonthCalendar *c, QDate day)
    {
        const QRect r = c->dayRect(day);
        // A day outside the shown month has an empty rectangle. The assertion leaves only this
        // helper; the test itself carries on with the failure recorded.
        ASSERT_FALSE(r.isEmpty()) << day.toString(Qt::ISODate).toStdString();
        QTest::mouseClick(c->grid(), Qt::LeftButton, {}, c->grid()->mapFrom(c, r.center()));
        // Longer than the 220 ms a change of selection takes, so colours read after a click are
        // the final ones.
        clock->advance(300ms);
    }
    void press(MonthCalendar *c, QAbstractButton *button)
    {
        // A button that is hidden fails here, so a press also proves that the button is on show.
        // Unlike click, this handles pending events but does not move the clock.
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        drainEvents();
        (void)c;
    }
    // The colour a little inside the circle's left edge, clear of the number and the dot.
    QColor fillOf(MonthCalendar *c, QDate day)
    {
        // Widget coordinates are used directly as pixels of the picture, which holds at a device
        // pixel ratio of 1.
        const QImage img = c->grab().toImage();
        const QRect r = c->dayRect(day);
        return img.pixelColor(r.center() - QPoint(MonthCalendar::circleSize / 2 - 5, 0));
    }

    // Members are destroyed in reverse order: the root with its calendar goes first, then the
    // scheduler, and the clock they use last.
    std::unique_ptr<ManualScheduler> clock;
    std::unique_ptr<ScopedScheduler> scoped;
    std::unique_ptr<QWidget> root;
};

TEST_F(MonthCalendarTest, TheGridHasARowPerWeekThatHoldsADayAndStartsOnMonday)
{
    struct Case
    {
        QDate month;
        int rows;
        int firstColumn; // 0 Monday … 6 Sunday
    };
    // The rows are the first day's column plus the days in the month, divided by 7 and rounded up.
    // March 2026 starts in column 6, and (6 + 31) / 7 gives 6 rows; April starts in column 2, and
    // (2 + 30) / 7 gives 5.
    const Case cases[] = {
        { QDate(2027, 2, 1), 4, 0 }, // 28 days from a Monday
        { QDate(2026, 3, 1), 6, 6 }, // 31 days from a Sunday
        { QDate(2026, 8, 1), 6, 5 }, // 31 days from a Saturday
        { QDate(2026, 11, 1), 6, 6 }, // 30 days from a Sunday
        { QDate(2026, 4, 1), 5, 2 },
        { QDate(2026, 2, 1), 5, 6 }, // 28 days from a Sunday
    };
    MonthCalendar *c = build(at(2026, 3, 2, 9));
    // Whole pixels only; the remainder lost is under 7 pixels over the full width, so dividing a
    // cell's centre by this still gives its own column.
    const int column = c->grid()->width() / 7;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.month.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(MonthCalendar::rowsFor(k.month), k.rows);
        // shift takes a signed number of months. From March 2026 to February 2027 it is 12 + 2 - 3
        // = 11, and the next case comes back with -11.
        c->shift((k.month.year() - c->shownMonth().year()) * 12 + k.month.month() - c->shownMonth().month());
        ASSERT_EQ(c->shownMonth(), k.month);
        EXPECT_EQ(c->weekRows(), k.rows);
        // The rows account for all of the height except a fixed 28, which lies above the first of
        // them, as the check of the last day below confirms.
        EXPECT_EQ(c->grid()->sizeHint().height(), 28 + k.rows * MonthCalendar::cellHeight);
        const QRect first = c->dayRect(k.month);
        EXPECT_EQ((first.center().x() - c->grid()->x()) / column, k.firstColumn);
        EXPECT_EQ(first.height(), MonthCalendar::cellHeight);
        // The last day sits in the last row; nothing outside the month has a cell.
        const QRect last = c->dayRect(k.month.addDays(k.month.daysInMonth() - 1));
        // The bottom of a QRect is its last pixel inside, one less than top plus height, hence the
        // 1 added.
        EXPECT_EQ(last.bottom() - c->grid()->y() + 1, 28 + k.rows * MonthCalendar::cellHeight);
        EXPECT_TRUE(c->dayRect(k.month.addDays(-1)).isEmpty());
        EXPECT_TRUE(c->dayRect(k.month.addMonths(1)).isEmpty());
    }
}

TEST_F(MonthCalendarTest, TheArrowsCarryIntoTheYearBeforeAndAfter)
{
    MonthCalendar *c = build(at(2026, 12, 15, 10));
    EXPECT_EQ(c->titleText(), QStringLiteral("Diciembre 2026"));
    press(c, c->nextButton());
    EXPECT_EQ(c->titleText(), QStringLiteral("Enero 2027"));
    EXPECT_EQ(c->shownMonth(), QDate(2027, 1, 1));
    press(c, c->previousButton());
    press(c, c->previousButton());
    EXPECT_EQ(c->titleText(), QStringLiteral("Noviembre 2026"));
    // Ten steps back from November reach January of the same year; the single press after that is
    // the one that crosses into the year before.
    for (int i = 0; i < 10; ++i)
        press(c, c->previousButton());
    EXPECT_EQ(c->titleText(), QStringLiteral("Enero 2026"));
    press(c, c->previousButton());
    EXPECT_EQ(c->titleText(), QStringLiteral("Diciembre 2025"));
    EXPECT_EQ(c->previousButton()->toolTip(), QStringLiteral("Mes anterior"));
    EXPECT_EQ(c->nextButton()->toolTip(), QStringLiteral("Mes siguiente"));
    // Moving never changes the selection.
    EXPECT_EQ(c->selectedDay(), QDate(2026, 12, 15));
}

TEST_F(MonthCalendarTest, HoyShowsOnlyAwayFromTodaysMonthAndGoesBackToToday)
{
    MonthCalendar *c = build(at(2026, 3, 5, 9));
    EXPECT_FALSE(c->todayButton()->isVisible());
    click(c, QDate(2026, 3, 20));
    EXPECT_EQ(c->selectedDay(), QDate(2026, 3, 20));
    EXPECT_FALSE(c->todayButton()->isVisible()) << "another day of the current month is selected";
    press(c, c->nextButton());
    ASSERT_TRUE(c->todayButton()->isVisible());
    EXPECT_EQ(c->todayButton()->text(), QStringLiteral("Hoy"));
    press(c, c->todayButton());
    EXPECT_EQ(c->shownMonth(), QDate(2026, 3, 1));
    EXPECT_EQ(c->selectedDay(), QDate(2026, 3, 5));
    EXPECT_FALSE(c->todayButton()->isVisible());
    // The same month of another year is another month.
    for (int i = 0; i < 12; ++i)
        c->shift(1);
    // Twelve steps on the month is March again, so comparing month numbers without the year would
    // wrongly hide the button.
    EXPECT_TRUE(c->todayButton()->isVisible());
}

// "Hoy" is made the first time another month shows, in its place in the row, the focus chain and
// the order assistive technology reads.
TEST_F(MonthCalendarTest, HoyIsMadeOnlyOnceAnotherMonthShows)
{
    MonthCalendar *c = build(at(2026, 3, 5, 9));
    click(c, QDate(2026, 3, 20));
    // Looked up by name because todayButton() cannot answer this: the test above uses its result
    // before another month has shown, so it gives a button even then.
    EXPECT_EQ(c->findChild<QAbstractButton *>(QStringLiteral("todayButton")), nullptr);
    press(c, c->nextButton());
    auto *today = c->findChild<QAbstractButton *>(QStringLiteral("todayButton"));
    ASSERT_NE(today, nullptr);
    EXPECT_EQ(today, c->todayButton());
    EXPECT_TRUE(today->isVisible());
    EXPECT_GT(today->geometry().left(), c->findChild<QWidget *>(QStringLiteral("monthTitle"))->geometry().right());
    EXPECT_LT(today->geometry().right(), c->nextButton()->geometry().left());
    // Labels and other widgets that Tab passes over are in the focus chain too and are skipped.
    // The chain is a ring, so the loop ends as long as the widget it starts from takes Tab itself.
    auto nextTabStop = [](QWidget *w) {
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus));
        return w;
    };
    EXPECT_EQ(nextTabStop(c->previousButton()), today);
    EXPECT_EQ(nextTabStop(today), c->nextButton());
    const QObjectList children = c->children();
    // Qt reads child widgets in the order of this list, so a button made late has to be put before
    // the next arrow here and not only in the layout.
    EXPECT_LT(children.indexOf(today), children.indexOf(c->nextButton()));
}

TEST_F(MonthCalendarTest, MarksLandOnTheirLocalDayInTimeOrder)
{
    MonthCalendar *c = build(at(2026, 3, 2, 9),
        { mark(at(2026, 3, 10, 9, 0), "Revisión"), mark(at(2026, 3, 10, 8, 30), "Café"),
            mark(at(2026, 3, 11, 0, 0), "Medianoche"), mark(at(2026, 3, 31, 23, 59), "Cierre"),
            // 04:30 UTC on the 5th is still the 5th in Madrid; 23:30 UTC on the 4th is the 5th.
            mark(utc("2026-03-04T23:30:00Z"), "Tarde en UTC") });
    // The marks were given with 09:00 before 08:30, so this order is the calendar's own sorting.
    EXPECT_EQ(titles(c->marksOn(QDate(2026, 3, 10))), (QStringList { "Café", "Revisión" }));
    EXPECT_EQ(titles(c->marksOn(QDate(2026, 3, 11))), QStringList { "Medianoche" });
    EXPECT_TRUE(c->marksOn(QDate(2026, 3, 9)).empty()) << "00:00 belongs to its own day";
    EXPECT_EQ(titles(c->marksOn(QDate(2026, 3, 31))), QStringList { "Cierre" });
    EXPECT_TRUE(c->marksOn(QDate(2026, 4, 1)).empty());
    EXPECT_EQ(titles(c->marksOn(QDate(2026, 3, 5))), QStringList { "Tarde en UTC" });
    EXPECT_TRUE(c->marksOn(QDate(2026, 3, 4)).empty());

    // One dot for one mark or for many.
    EXPECT_TRUE(c->lookOf(QDate(2026, 3, 10)).dot);
    EXPECT_TRUE(c->lookOf(QDate(2026, 3, 11)).dot);
    EXPECT_FALSE(c->lookOf(QDate(2026, 3, 12)).dot);
    const QImage img = c->grab().toImage();
    // Cuts out the small square in the lower part of the circle where the dot goes, so that days
    // can be compared without naming a colour. The days compared are neither today nor selected,
    // so the dot is the only thing that may differ.
    auto dot = [&](QDate d) {
        const QRect r = c->dayRect(d);
        return img.copy(QRect(r.center().x() - 4, r.center().y() + MonthCalendar::circleSize / 2 - 11, 9, 9));
    };
    EXPECT_EQ(dot(QDate(2026, 3, 10)), dot(QDate(2026, 3, 31))) << "two marks or one: the same dot";
    EXPECT_NE(dot(QDate(2026, 3, 10)), dot(QDate(2026, 3, 12)));
}

TEST_F(MonthCalendarTest, TheDaysTheClocksChangeKeepTheirMarks)
{
    // Madrid springs forward at 02:00 on 29 March 2026 and falls back at 03:00 on 25 October.
    MonthCalendar *c = build(at(2026, 3, 29, 12),
        { mark(at(2026, 3, 29, 0, 0), "Primera"), mark(at(2026, 3, 29, 3, 0), "Tras el cambio"),
            mark(at(2026, 3, 29, 23, 59), "Última"), mark(utc("2026-03-28T23:30:00Z"), "UTC de la víspera"),
            mark(utc("2026-03-29T22:30:00Z"), "UTC del lunes"),
            // 02:30 happens twice on 25 October: first in summer time, then in winter time.
            mark(utc("2026-10-25T01:30:00Z"), "Segunda 02:30"), mark(utc("2026-10-25T00:30:00Z"), "Primera 02:30"),
            mark(utc("2026-10-25T23:30:00Z"), "Lunes de invierno") });
    EXPECT_EQ(c->today(), QDate(2026, 3, 29));
    // Sorted by moment, not by the order given. 23:30 UTC on the eve is 00:30 in Madrid, still at
    // one hour's offset, so it falls between midnight and 03:00.
    EXPECT_EQ(titles(c->marksOn(QDate(2026, 3, 29))),
        (QStringList { "Primera", "UTC de la víspera", "Tras el cambio", "Última" }));
    // By the Sunday evening the offset is two hours, so 22:30 UTC is 00:30 on Monday. With the
    // winter offset it would be 23:30 and land on the wrong day.
    EXPECT_EQ(titles(c->marksOn(QDate(2026, 3, 30))), QStringList { "UTC del lunes" });
    // Both read 02:30 in Madrid: 00:30 UTC plus two hours and 01:30 UTC plus one. Sorting by the
    // local clock time could not separate them; only the moment itself puts the summer one first,
    // although it was given second.
    EXPECT_EQ(titles(c->marksOn(QDate(2026, 10, 25))), (QStringList { "Primera 02:30", "Segunda 02:30" }));
    EXPECT_EQ(titles(c->marksOn(QDate(2026, 10, 26))), QStringList { "Lunes de invierno" });

    // The short and the long day sit where a Sunday sits, the Monday after at the row's start.
    const int column = c->grid()->width() / 7;
    EXPECT_EQ((c->dayRect(QDate(2026, 3, 29)).center().x() - c->grid()->x()) / column, 6);
    EXPECT_EQ((c->dayRect(QDate(2026, 3, 30)).center().x() - c->grid()->x()) / column, 0);
    // A moment given in UTC is shown at its local time, so the text agrees with the day the mark
    // is listed under.
    EXPECT_EQ(MonthCalendar::timeText(utc("2026-03-28T23:30:00Z")), QStringLiteral("00:30"));
    EXPECT_EQ(MonthCalendar::timeText(utc("2026-10-25T00:30:00Z")), QStringLiteral("02:30"));
    EXPECT_EQ(MonthCalendar::timeText(utc("2026-10-25T01:30:00Z")), QStringLiteral("02:30"));
    for (int i = 0; i < 7; ++i)
        c->shift(1);
    ASSERT_EQ(c->shownMonth(), QDate(2026, 10, 1));
    EXPECT_EQ((c->dayRect(QDate(2026, 10, 25)).center().x() - c->grid()->x()) / column, 6);
    // October starts on a Thursday, column 3, and (3 + 31) / 7 rounds up to 5.
    EXPECT_EQ(c->weekRows(), 5);
}

TEST_F(MonthCalendarTest, TheAgendaFollowsTheSelectedDayWithItsOwnTimes)
{
    struct Case
    {
        QDateTime moment;
        const char *shown;
    };
    const Case times[] = {
        { at(2026, 3, 10, 9, 5), "09:05" },
        { at(2026, 3, 10, 0, 0), "00:00" },
        { at(2026, 3, 10, 23, 59), "23:59" },
        { at(2026, 3, 10, 13, 0), "13:00" },
        { QDateTime(QDate(2026, 3, 10), QTime(18, 7, 42)), "18:07" },
    };
    // Hours and minutes keep both digits, and seconds are dropped without rounding: 18:07:42 reads
    // 18:07.
    for (const Case &k : times)
        EXPECT_EQ(MonthCalendar::timeText(k.moment), QString::fromLatin1(k.shown));

    MonthCalendar *c = build(at(2026, 3, 2, 9),
        { mark(at(2026, 3, 10, 9, 0), "Revisión"), mark(at(2026, 3, 10, 8, 30), "<b>Café</b>") });
    EXPECT_EQ(c->agenda()->accessibleName(), QStringLiteral("Nada programado este día")) << "today holds nothing";
    // The height with only the line for an empty day. A day with marks has to exceed it, and the
    // next empty day has to come back to exactly this value.
    const int emptyHeight = c->agenda()->heightForWidth(400);
    click(c, QDate(2026, 3, 10));
    EXPECT_EQ(c->selectedDay(), QDate(2026, 3, 10));
    // Titles are plain text: the tags are read as they are.
    EXPECT_EQ(c->agenda()->accessibleName(), QStringLiteral("08:30 <b>Café</b>. 09:00 Revisión"));
    EXPECT_GT(c->agenda()->heightForWidth(400), emptyHeight);
    EXPECT_EQ(c->shownMonth(), QDate(2026, 3, 1)) << "a tap never moves the month";

    // Off to the next month without a tap: the agenda still lists the 10th.
    press(c, c->nextButton());
    EXPECT_EQ(c->selectedDay(), QDate(2026, 3, 10));
    EXPECT_EQ(c->agenda()->accessibleName(), QStringLiteral("08:30 <b>Café</b>. 09:00 Revisión"));
    click(c, QDate(2026, 4, 2));
    EXPECT_EQ(c->agenda()->accessibleName(), QStringLiteral("Nada programado este día"));
    EXPECT_EQ(c->agenda()->heightForWidth(400), emptyHeight);

    // New marks keep the month and the selection.
    c->setMarks({ mark(at(2026, 4, 2, 17, 45), "Dentista", "notifications") });
    // The new mark falls on the day already selected, so the agenda has to change without a tap
    // while the month and the selection stay.
    EXPECT_EQ(c->shownMonth(), QDate(2026, 4, 1));
    EXPECT_EQ(c->selectedDay(), QDate(2026, 4, 2));
    EXPECT_EQ(c->agenda()->accessibleName(), QStringLiteral("17:45 Dentista"));
}

TEST_F(MonthCalendarTest, TheAgendaIsAsTallAsItsPaintedLinesAtEveryWidth)
{
    // Asked at a width it has not painted at, the agenda counts its titles' lines without always
    // breaking them; painted there, it breaks them. Both heights must agree.
    const char *titles[] = {
        "Café",
        "Revisión del horario de verano con todo el equipo",
        "Videollamada con el proveedor de café y revisión de las condiciones del contrato del año que viene",
        "Revisión del horario de verano con todo el equipo de cocina     ",
        "   Formación de seguridad alimentaria para el turno de la mañana",
        "Supercalifragilisticoespialidosoextraordinariamenteinterminable",
        "Cata\tde los panes nuevos del obrador y de la masa madre",
        "مراجعة جدول العمل الصيفي مع فريق المطبخ بأكمله",
        "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW iiiiiiiiiiiiiiiiiiiiiii",
    };
    MonthCalendar *c = build(at(2026, 3, 10, 8));
    QWidget *agenda = c->agenda();
    for (const char *title : titles) {
        SCOPED_TRACE(title);
        c->setMarks({ mark(at(2026, 3, 10, 9, 0), title) });
        // Steps of 3 pixels catch titles whose break moves with a small change of width.
        for (int width = 120; width <= 1000; width += 3) {
            // At its present width the agenda may already have broken its lines, so asking there
            // would not test the count.
            if (width == agenda->width())
                continue;
            // Asked before the resize and the painting. The same question after them is answered
            // from lines that have been broken at this width, so the two numbers come by different
            // routes.
            const int counted = agenda->heightForWidth(width);
            agenda->resize(width, counted);
            QImage image(agenda->size(), QImage::Format_ARGB32_Premultiplied);
            agenda->render(&image);
            // If a layout had put the agenda back to another width, the comparison below would not
            // be about a width it was painted at.
            ASSERT_EQ(agenda->width(), width);
            EXPECT_EQ(counted, agenda->heightForWidth(width)) << "at " << width;
        }
    }
}

// Titles that fit, wrap, are cut at their second line, or only breaking them tells.
const char *const agendaTitles[] = {
    "Café",
    "Revisión del horario de verano con todo el equipo",
    "Videollamada con el proveedor de café y revisión de las condiciones del contrato del año que viene",
    "Revisión del horario de verano con todo el equipo de cocina     ",
    "   Formación de seguridad alimentaria para el turno de la mañana",
    "Supercalifragilisticoespialidosoextraordinariamenteinterminable y más",
    "Cata\tde los panes nuevos del obrador y de la masa madre",
    "مراجعة جدول العمل الصيفي مع فريق المطبخ بأكمله",
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW iiiiiiiiiiiiiiiiiiiiiii",
    "Reunión semanal del equipo (12)",
    "Pedido a «Harinas del Norte» — entrega el 3/4, ¿vale?",
};

// Works out the expected height independently: the wrapped lines of each title, the least height
// of a row and the fixed spaces are added up here and compared with the agenda's answer.
TEST_F(MonthCalendarTest, TheAgendaCountsEachTitlesLinesAsBreakingItGives)
{
    // Lines are counted from the words' widths and broken only for the rows painted: asked at a
    // width before anything is broken there, every title takes the lines wrapLines gives it.
    MonthCalendar *c = build(at(2026, 3, 10, 8));
    QWidget *agenda = c->agenda();
    const QFont body = textStyle(TextStyle::bodyMedium);
    const qreal line = QFontMetricsF(body).lineSpacing();
    // The titles start to the right of the time, and the width of "00:00" in the time's font
    // stands for every time.
    const qreal titleLeft = 4 + 18 + 10 + QFontMetricsF(textStyle(TextStyle::labelLarge)).horizontalAdvance(QStringLiteral("00:00")) + 12;
    for (const char *title : agendaTitles) {
        SCOPED_TRACE(title);
        for (int width = 120; width <= 1000; width += 7) {
            // Set again at every width so that the agenda has no lines broken earlier to answer
            // from. The short second title shows that the heights of several rows add up.
            c->setMarks({ mark(at(2026, 3, 10, 9, 0), title), mark(at(2026, 3, 10, 10, 0), "Café") });
            // However narrow the agenda gets, a title is wrapped in at least 24 pixels.
            const qreal room = std::max<qreal>(24, width - titleLeft - 4);
            qreal expected = 8;
            for (const char *shown : { title, "Café" })
                expected += std::max<qreal>(22, wrapLines(PlainLabel::isolate(QString::fromUtf8(shown)), body, room, 2).size() * line) + 12;
            // A row is as high as its lines, one or two, but at least 22, plus 12. With lines of
            // 20, a title on two lines gives 52 and "Café" gives 34; with the fixed 8 that is 94.
            // Fractions are rounded up once, on the sum, and not row by row.
            EXPECT_EQ(agenda->heightForWidth(width), int(std::ceil(expected))) << "at " << width;
        }
    }
}

TEST_F(MonthCalendarTest, TheAgendaPaintedAPartAtATimeShowsWhatItShowsPaintedWhole)
{
    // Only the rows painted are broken into lines: a day painted strip by strip, as it scrolls
    // into sight, shows the same pixels as the day painted whole at once.
    std::vector<CalendarMark> day;
    int minute = 0;
    // Three rounds of the eleven titles give 33 marks, one a minute from 09:00 to 09:32, so their
    // order is fixed. The minutes have to stay below 60, as QTime takes no more.
    for (int round = 0; round < 3; ++round)
        for (const char *title : agendaTitles)
            day.push_back(mark(at(2026, 3, 10, 9, minute++), title, round % 2 ? "groups" : "notifications"));
    MonthCalendar *c = build(at(2026, 3, 10, 8));
    QWidget *agenda = c->agenda();
    for (const int width : { 260, 420, 777 }) {
        SCOPED_TRACE(width);
        c->setMarks(day);
        const int height = agenda->heightForWidth(width);
        agenda->resize(width, height);
        QImage whole(agenda->size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, and the comparison covers the whole picture, so
        // both pictures start out transparent.
        whole.fill(Qt::transparent);
        agenda->render(&whole);

        // Giving the marks again makes the agenda start over, so the strips cannot lean on lines
        // broken for the whole picture.
        c->setMarks(day);
        agenda->resize(width, height);
        QImage parts(agenda->size(), QImage::Format_ARGB32_Premultiplied);
        parts.fill(Qt::transparent);
        // The offset puts each strip at its own height in the picture. Strips of 37 pixels cut
        // through rows at changing places, so most rows are put together from more than one
        // painting.
        for (int y = 0; y < height; y += 37)
            agenda->render(&parts, QPoint(0, y), QRegion(0, y, width, 37));
        EXPECT_EQ(differingPixels(parts, whole), 0);
    }
}

// The titles bring in what could change a width: kerning and ligatures, outer spaces, a tab,
// right-to-left and mixed text, emoji, East Asian scripts and a combining accent.
TEST_F(MonthCalendarTest, TheAgendaMeasuresATitleAsItsIsolateIsMeasured)
{
    // The agenda measures a title without direction marks without its isolate's marks around it:
    // Qt must give the isolate the same width, in the agenda's font and in others.
    const char *titles[] = {
        "Café",
        "Revisión del horario de verano con todo el equipo",
        "WAVE To fi ffi fl",
        "   Formación de seguridad alimentaria     ",
        "Cata\tde los panes",
        "مراجعة جدول العمل الصيفي",
        "Reunión con שלום y مرحبا al final",
        "Año 😀 bien 👍🏽",
        "会议 議事録 회의",
        "a\u0301b ñ",
    };
    const QFont fonts[] = { textStyle(TextStyle::bodyMedium), textStyle(TextStyle::bodyLarge, 700),
        textStyle(TextStyle::labelSmall) };
    for (const QFont &font : fonts) {
        const QFontMetricsF metrics(font);
        for (const char *title : titles) {
            SCOPED_TRACE(title);
            const QString text = QString::fromUtf8(title);
            // Compared exactly and not within a tolerance, because a fraction of a pixel can
            // decide whether a word still fits on its line.
            EXPECT_EQ(metrics.horizontalAdvance(PlainLabel::isolate(text)), metrics.horizontalAdvance(PlainLabel::capped(text)));
        }
    }
}

TEST_F(MonthCalendarTest, ARepaintAroundTheCalendarLeavesItsGridAndAgendaBe)
{
    // The grid and the agenda paint the surface under themselves: the page or the frame painted
    // again leaves them be, a part of the agenda painted again paints only the rows there, and the
    // window shows what a fresh picture of it shows.
    struct Paints : QObject
    {
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            // Adds one for a paint event and nothing for others. Returning false passes the event
            // on, so the widget still paints.
            count += event->type() == QEvent::Paint;
            return false;
        }
    };
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        MonthCalendar *c = build(at(2026, 3, 10, 8),
            { mark(at(2026, 3, 10, 9), "Café"), mark(at(2026, 3, 10, 11), "Revisión del horario de verano"),
                mark(at(2026, 3, 10, 12), "Videollamada con el proveedor de café y revisión de las condiciones"),
                mark(at(2026, 3, 12, 9), "Formación") });
        // build always applies the light theme, so the dark one has to be put on afterwards.
        if (dark)
            AppTheme::dark().applyTo(root.get());
        drainEvents();
        // Takes what the window holds at this moment, without painting anything again, cut down to
        // the calendar.
        auto live = [&] {
            return root->screen()->grabWindow(root->winId()).toImage().convertToFormat(QImage::Format_ARGB32).copy(c->geometry());
        };
        // grab paints the root and everything in it, which also raises the counters. The counts
        // are therefore checked before this is called and set back before each part below.
        auto fresh = [&] { return root->grab().toImage().convertToFormat(QImage::Format_ARGB32).copy(c->geometry()); };
        // A platform that cannot picture a window gives a null image, and the comparisons would
        // then say nothing.
        ASSERT_FALSE(live().isNull());
        EXPECT_EQ(live(), fresh());

        // Installed after the first painting, so the counts start from zero. Qt drops an event
        // filter when its object is destroyed, so they end with each turn of the loop.
        Paints frame, grid, agenda;
        c->installEventFilter(&frame);
        c->grid()->installEventFilter(&grid);
        c->agenda()->installEventFilter(&agenda);
        // repaint works at once while update waits for drainEvents, so the frame paints at least
        // twice and the two inner widgets not at all.
        root->repaint();
        c->update();
        drainEvents();
        EXPECT_GE(frame.count, 2);
        EXPECT_EQ(grid.count, 0);
        EXPECT_EQ(agenda.count, 0);
        EXPECT_EQ(live(), fresh());

        // The agenda's second row alone, then a strip across its first two (a fresh picture paints
        // it too: counted before).
        QWidget *a = c->agenda();
        for (const QRect part : { QRect(0, 44, a->width(), 4), QRect(a->width() / 3, 10, 40, 40) }) {
            agenda.count = 0;
            // A single small update has to give a single paint event, and the window has to match
            // a full picture even though only that part was painted.
            a->update(part);
            drainEvents();
            EXPECT_EQ(agenda.count, 1);
            EXPECT_EQ(live(), fresh());
        }
    }
}

TEST_F(MonthCalendarTest, TheSelectedDayIsFilledAndTodayRinged)
{
    MonthCalendar *c = build(at(2026, 3, 5, 9), { mark(at(2026, 3, 5, 10), "Reunión") });
    const QDate today(2026, 3, 5);
    const QColor surface = AppTheme::light().colors().surface;
    MonthCalendar::DayLook look = c->lookOf(today);
    EXPECT_TRUE(look.filled);
    EXPECT_FALSE(look.ring) << "selected today has no ring";
    EXPECT_TRUE(look.bold);
    EXPECT_EQ(look.number, QColor(Qt::white));
    // Today is selected from the start with nothing to animate, so its circle is full without
    // moving the clock. lookOf tells what should be drawn; the pixel shows that it was.
    EXPECT_EQ(fillOf(c, today), MonthCalendar::selectedColor());

    click(c, QDate(2026, 3, 12));
    look = c->lookOf(today);
    EXPECT_FALSE(look.filled);
    EXPECT_TRUE(look.ring);
    EXPECT_TRUE(look.bold);
    EXPECT_EQ(look.number, AppTheme::light().colors().text);
    EXPECT_EQ(fillOf(c, today), surface);
    EXPECT_EQ(fillOf(c, QDate(2026, 3, 12)), MonthCalendar::selectedColor());
    const MonthCalendar::DayLook other = c->lookOf(QDate(2026, 3, 13));
    EXPECT_FALSE(other.filled || other.ring || other.bold || other.dot);

    // The change runs over 220 ms: half way the new circle is only partly filled.
    c->select(QDate(2026, 3, 20));
    // select is called directly because click would move the clock 300 ms and finish the change.
    // Here 80 of the 220 ms have passed; the 200 added later make 280, which is past the end.
    clock->advance(80ms);
    const QColor midway = fillOf(c, QDate(2026, 3, 20));
    EXPECT_NE(midway, surface);
    EXPECT_NE(midway, MonthCalendar::selectedColor());
    clock->advance(200ms);
    EXPECT_EQ(fillOf(c, QDate(2026, 3, 20)), MonthCalendar::selectedColor());
    // The circle of the day left behind has to fade out completely too.
    EXPECT_EQ(fillOf(c, QDate(2026, 3, 12)), surface);
}

TEST_F(MonthCalendarTest, ACalendarOpenPastMidnightKeepsItsToday)
{
    MonthCalendar *c = build(at(2026, 12, 31, 23, 59));
    // Five minutes after 23:59 it is 00:04 on the next day. The check that follows makes sure the
    // clock really crossed midnight, without which the rest would prove nothing.
    clock->advance(5min);
    ASSERT_EQ(clock->now().date(), QDate(2027, 1, 1));
    // "Hoy" can be pressed only while another month shows, so the calendar is moved on first.
    c->shift(1);
    press(c, c->todayButton());
    // Today was fixed when the calendar was built, so the button goes back to the old day and the
    // first of January is not bold.
    EXPECT_EQ(c->shownMonth(), QDate(2026, 12, 1));
    EXPECT_EQ(c->selectedDay(), QDate(2026, 12, 31));
    EXPECT_TRUE(c->lookOf(QDate(2026, 12, 31)).bold);
    EXPECT_FALSE(c->lookOf(QDate(2027, 1, 1)).bold);
}

TEST_F(MonthCalendarTest, KeysWalkTheDaysAndTheMonths)
{
    MonthCalendar *c = build(at(2026, 3, 30, 9));
    c->grid()->setFocus();
    QTest::keyClick(c->grid(), Qt::Key_Right);
    EXPECT_EQ(c->selectedDay(), QDate(2026, 3, 31));
    QTest::keyClick(c->grid(), Qt::Key_Right);
    EXPECT_EQ(c->selectedDay(), QDate(2026, 4, 1));
    EXPECT_EQ(c->shownMonth(), QDate(2026, 4, 1)) << "leaving the month brings the next one in";
    QTest::keyClick(c->grid(), Qt::Key_Up);
    // Up goes back seven days, from 1 April to 25 March, and the shown month follows the
    // selection.
    EXPECT_EQ(c->selectedDay(), QDate(2026, 3, 25));
    EXPECT_EQ(c->shownMonth(), QDate(2026, 3, 1));
    QTest::keyClick(c->grid(), Qt::Key_PageDown);
    EXPECT_EQ(c->shownMonth(), QDate(2026, 4, 1));
    // PageDown moves only the month shown. The selected day stays in March, out of sight.
    EXPECT_EQ(c->selectedDay(), QDate(2026, 3, 25));
    QTest::keyClick(c->grid(), Qt::Key_Home);
    // Home returns to today, bringing back its month and selecting the day, though neither was
    // current before.
    EXPECT_EQ(c->shownMonth(), QDate(2026, 3, 1));
    EXPECT_EQ(c->selectedDay(), QDate(2026, 3, 30));
}

TEST_F(MonthCalendarTest, TheFocusRingFollowsTheKeyboardOnly)
{
    MonthCalendar *c = build(at(2026, 3, 5, 9));
    // A widget has the keyboard focus only in the active window, so without this the hasFocus
    // check below would fail.
    QApplication::setActiveWindow(root.get());
    const QColor surface = AppTheme::light().colors().surface;
    // Just outside the selected circle, where the ring is drawn.
    auto beside = [&] {
        const QImage img = c->grab().toImage();
        // Two pixels beyond the circle's edge: far enough out to miss the fill, so only a ring can
        // change the colour there.
        return img.pixelColor(c->dayRect(c->selectedDay()).center() - QPoint(MonthCalendar::circleSize / 2 + 2, 0));
    };
    click(c, QDate(2026, 3, 12));
    ASSERT_TRUE(c->grid()->hasFocus());
    EXPECT_FALSE(c->lookOf(QDate(2026, 3, 12)).focusRing) << "a tap selects without a ring";
    EXPECT_EQ(beside(), surface);
    QTest::keyClick(c->grid(), Qt::Key_Right);
    // Lets the change of selection finish, so that the colour beside the circle belongs to the
    // ring and not to an animation.
    clock->advance(300ms);
    EXPECT_TRUE(c->lookOf(QDate(2026, 3, 13)).focusRing);
    EXPECT_NE(beside(), surface);
    click(c, QDate(2026, 3, 20));
    EXPECT_FALSE(c->lookOf(QDate(2026, 3, 20)).focusRing);
    EXPECT_EQ(beside(), surface);
    // Focus is given up first because setFocus on a widget that already has it sends no event, and
    // the Tab reason would be lost.
    c->grid()->clearFocus();
    c->grid()->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(c->lookOf(QDate(2026, 3, 20)).focusRing) << "reached by Tab";
}

TEST_F(MonthCalendarTest, EachDayIsOneButtonWithItsLabelAndTheHeadsAreNotRead)
{
    MonthCalendar *c = build(at(2026, 3, 5, 9),
        { mark(at(2026, 3, 5, 10), "Uno"), mark(at(2026, 3, 5, 12), "Dos"), mark(at(2026, 3, 9, 12), "Tres"),
            mark(at(2026, 3, 9, 13), "Cuatro"), mark(at(2026, 3, 9, 14), "Cinco"), mark(at(2026, 3, 9, 15), "Seis"),
            mark(at(2026, 3, 9, 16), "Siete"), mark(at(2026, 3, 1, 8), "Ocho") });
    // The label gives the day, then "hoy" for today, then the number of marks. A day without marks
    // has no count at all, and a day with several gives their full number although it shows a
    // single dot.
    EXPECT_EQ(c->dayLabel(QDate(2026, 3, 5)), QStringLiteral("5 de Marzo, hoy, 2 programado"));
    EXPECT_EQ(c->dayLabel(QDate(2026, 3, 9)), QStringLiteral("9 de Marzo, 5 programado"));
    EXPECT_EQ(c->dayLabel(QDate(2026, 3, 1)), QStringLiteral("1 de Marzo, 1 programado"));
    EXPECT_EQ(c->dayLabel(QDate(2026, 3, 6)), QStringLiteral("6 de Marzo"));

    QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(c->grid());
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->childCount(), 31) << "only the days: no heads, no empty cells";
    // Children count from 0 and follow the days, so the 5th is child 4 and the 9th is child 8,
    // whatever weekday the month starts on.
    QAccessibleInterface *fifth = grid->child(4);
    ASSERT_NE(fifth, nullptr);
    EXPECT_EQ(fifth->role(), QAccessible::Button);
    EXPECT_EQ(fifth->text(QAccessible::Name), QStringLiteral("5 de Marzo, hoy, 2 programado"));
    EXPECT_TRUE(fifth->state().selected);
    EXPECT_EQ(grid->indexOfChild(fifth), 4);
    QAccessibleInterface *ninth = grid->child(8);
    EXPECT_FALSE(ninth->state().selected);
    for (int i = 0; i < grid->childCount(); ++i)
        EXPECT_EQ(grid->child(i)->childCount(), 0) << "the number inside is not read apart";
    // Presses the day the way a screen reader does, without mouse or keys. The interfaces fetched
    // earlier have to report the new selection themselves.
    ninth->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(c->selectedDay(), QDate(2026, 3, 9));
    EXPECT_TRUE(ninth->state().selected);
    EXPECT_FALSE(fifth->state().selected);
    // The same buttons follow the month shown.
    c->shift(-1);
    // The interface fetched for March is asked again: its children now have to be the 28 days of
    // February, counted from the 1st.
    EXPECT_EQ(grid->childCount(), 28);
    EXPECT_EQ(grid->child(0)->text(QAccessible::Name), QStringLiteral("1 de Febrero"));
}

} // namespace
