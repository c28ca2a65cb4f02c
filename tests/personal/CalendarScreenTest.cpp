// The personal calendar and the study page in Bogota: the grid's marks by local day, the rows, the
// empty states, and where a new event goes.
#include "personal/ScreensFixture.h"

#include "core/async/Launch.h"
#include "core/widgets/AddActionButton.h"
#include "core/widgets/DateTimePickers.h"
#include "core/widgets/IconButton.h"
#include "core/widgets/PlainLabel.h"
#include "features/calendar/MonthCalendar.h"
#include "features/companion/presentation/ClampedText.h"
#include "features/companion/presentation/MascotEmptyState.h"
#include "features/personal/presentation/CalendarScreen.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QPushButton>
#include <QTimeEdit>

using namespace kivo;
using namespace kivo::test;

namespace {

// Two events (one a study session) and a reminder at 23:30 local on 5 March (6 March in UTC).
const QByteArray eventsJson = R"([{"id":"e1","title":"Cena con Lucía","kind":"event","starts_at":"2026-03-03T00:30:00Z"},
  {"id":"e2","title":"Repaso de contabilidad","kind":"study","starts_at":"2026-03-04T22:00:00Z"}])";
const QByteArray calendarRemindersJson = R"([{"id":"m1","text":"Pagar el gas","remind_at":"2026-03-06T04:30:00Z","repeat":"none"}])";

} // namespace

class CalendarTest : public ScreensTest
{
protected:
    CalendarScreen *openCalendar(bool study)
    {
        auto *screen = new CalendarScreen(*container, study, root.get());
        screen->setGeometry(root->rect());
        screen->show();
        return screen;
    }
};

TEST_F(CalendarTest, MarksEventsSessionsAndRemindersOnTheirLocalDaysAndListsTheEvents)
{
    server.on("GET", "/personal/events", FakeResponse::json(200, eventsJson));
    server.on("GET", "/reminders", FakeResponse::json(200, calendarRemindersJson));
    CalendarScreen *screen = openCalendar(false);
    ASSERT_TRUE(settled(screen));
    until([&] { return !screen->calendar()->marksOn(QDate(2026, 3, 5)).empty(); });
    MonthCalendar *grid = screen->calendar();
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->marksOn(QDate(2026, 3, 2)).size(), 1u); // 19:30 on 2 March in Bogota
    EXPECT_EQ(grid->marksOn(QDate(2026, 3, 2)).at(0).icon, QStringLiteral("event"));
    ASSERT_EQ(grid->marksOn(QDate(2026, 3, 4)).size(), 1u);
    EXPECT_EQ(grid->marksOn(QDate(2026, 3, 4)).at(0).icon, QStringLiteral("school"));
    ASSERT_EQ(grid->marksOn(QDate(2026, 3, 5)).size(), 1u);
    EXPECT_EQ(grid->marksOn(QDate(2026, 3, 5)).at(0).icon, QStringLiteral("notifications"));
    EXPECT_TRUE(grid->marksOn(QDate(2026, 3, 6)).empty());
    EXPECT_EQ(pageOf(screen)->titleLabel()->text(), QStringLiteral("Calendario"));
    ASSERT_EQ(pageOf(screen)->list()->rowCount(), 2); // reminders are marks only
    PersonalRowView *first = row(screen, 0);
    EXPECT_EQ(first->subtitleText()->text(), QStringLiteral("Hoy, 19:30"));
    EXPECT_EQ(first->leadingIcon(), QStringLiteral("event"));
    EXPECT_EQ(first->trailingButton()->toolTip(), QStringLiteral("Borrar evento"));
    EXPECT_EQ(row(screen, 1)->leadingIcon(), QStringLiteral("school"));
}

TEST_F(CalendarTest, TheStudyPageListsOnlySessionsWithoutAGrid)
{
    server.on("GET", "/personal/events", FakeResponse::json(200, eventsJson));
    server.on("GET", "/reminders", FakeResponse::json(200, calendarRemindersJson));
    CalendarScreen *screen = openCalendar(true);
    ASSERT_TRUE(settled(screen));
    EXPECT_EQ(screen->calendar(), nullptr);
    EXPECT_EQ(pageOf(screen)->titleLabel()->text(), QStringLiteral("Estudio"));
    ASSERT_EQ(pageOf(screen)->list()->rowCount(), 1);
    EXPECT_EQ(row(screen, 0)->titleText()->text(), QStringLiteral("Repaso de contabilidad"));
}

TEST_F(CalendarTest, EmptyStates)
{
    server.on("GET", "/personal/events", FakeResponse::json(200, "[]"));
    server.on("GET", "/reminders", FakeResponse::json(200, "[]"));
    CalendarScreen *calendar = openCalendar(false);
    ASSERT_TRUE(settled(calendar));
    auto *text = qobject_cast<ClampedText *>(pageOf(calendar)->stateWidget());
    ASSERT_TRUE(text); // no mascot under the grid
    EXPECT_EQ(text->text(), QStringLiteral("No tienes eventos próximos."));
    EXPECT_TRUE(calendar->calendar()->isVisible());
    delete calendar;
    CalendarScreen *study = openCalendar(true);
    ASSERT_TRUE(settled(study));
    auto *empty = qobject_cast<MascotEmptyState *>(pageOf(study)->stateWidget());
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->messageText()->text(), QStringLiteral("No tienes sesiones de estudio."));
}

// From the calendar with the box ticked a study session; from the study page unticked an event,
// which the study page then does not list. The grid keeps its marks while the list reloads.
TEST_F(CalendarTest, NewEventsTakeTheStudyBoxAndTheGridKeepsItsMarksWhileReloading)
{
    int lists = 0;
    server.on("GET", "/personal/events", [&](const RecordedRequest &) {
        ++lists;
        return lists == 2 ? FakeResponse::hanging() : FakeResponse::json(200, eventsJson);
    });
    server.on("GET", "/reminders", FakeResponse::json(200, calendarRemindersJson));
    server.on("POST", "/personal/events", FakeResponse::json(201, "{}"));
    for (bool study : { false, true }) {
        SCOPED_TRACE(study);
        CalendarScreen *screen = openCalendar(study);
        ASSERT_TRUE(settled(screen));
        click(pageOf(screen)->addButton());
        QWidget *d = waitDialog();
        ASSERT_TRUE(d);
        typeInto(d, "titleField", QStringLiteral("Repaso"));
        click(in<QPushButton>(d, "momentButton"));
        auto *dates = qobject_cast<DatePickerDialog *>(waitDialog());
        ASSERT_TRUE(dates);
        click(dates->acceptButton());
        pump();
        auto *times = qobject_cast<TimePickerDialog *>(waitDialog());
        ASSERT_TRUE(times);
        times->timeEdit()->setTime(QTime(18, 30));
        click(times->acceptButton());
        pump();
        auto *box = in<QCheckBox>(d, "studyBox");
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Space);
        click(in<QPushButton>(d, "saveButton"));
        const int sent = study ? 2 : 1;
        ASSERT_TRUE(until([&] { return count("POST", "/personal/events") == sent; }));
        EXPECT_EQ(server.requestsTo("POST", "/personal/events").back().body,
            QByteArray(R"({"title":"Repaso","starts_at":"2026-03-02T23:30:00.000Z","kind":")")
                + (study ? "event" : "study") + "\"}");
        if (!study) {
            ASSERT_TRUE(until([&] { return lists == 2; }));
            EXPECT_EQ(pageOf(screen)->body(), PersonalListPage::Body::loading);
            EXPECT_EQ(screen->calendar()->marksOn(QDate(2026, 3, 4)).size(), 1u);
        } else {
            ASSERT_TRUE(until([&] { return lists == 4; }));
            ASSERT_TRUE(settled(screen));
            EXPECT_EQ(pageOf(screen)->list()->rowCount(), 1);
        }
        delete screen;
        pump();
    }
}
