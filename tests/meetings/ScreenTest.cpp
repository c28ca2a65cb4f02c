/*
 * Opens the meetings screen in its list form and its agenda form against the fake server, then
 * checks the rows, the calendar marks, the dialogs, the snack bar and the painted pixels. A test
 * scripts the answers before opening the screen; to see a later answer it swaps the script and
 * invalidates the controller, or acts through a dialog that makes the list reload. The fixture
 * holds the screen, the root window, the container and a clock that the tests move by hand.
 * Request counts are taken just before an action, so that what follows can be put down to it.
 */
#include "MeetingsFixture.h"
#include "GradientPage.h"

#include "core/theme/AppPalette.h"
#include "core/theme/AppTheme.h"
#include "core/widgets/AddActionButton.h"
#include "core/widgets/ConfirmDialog.h"
#include "features/calendar/MonthCalendar.h"
#include "features/companion/presentation/MascotEmptyState.h"
#include "features/companion/presentation/ScreenError.h"
#include "features/companion/presentation/ClampedText.h"
#include "features/companion/presentation/MascotActor.h"
#include "core/widgets/PlainLabel.h"
#include "features/meetings/presentation/MeetingDetailDialog.h"
#include "features/meetings/presentation/MeetingFormDialog.h"
#include "features/meetings/presentation/MeetingTileDelegate.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

namespace {

using ScreenTest = MeetingsTest;

// Four meetings on three days, in an order that is not by time: m-3, on 2 March, comes after m-2,
// on 3 March. The agenda test depends on that, and on m-3 being cancelled.
Json twoDays()
{
    return Json::array({ meetingJson("m-1", "Semanal", "2026-03-02T09:30:00"),
        meetingJson("m-2", "Cata", "2026-03-03T11:00:00"),
        meetingJson("m-3", "Horario de verano", "2026-03-02T16:00:00", true, nullptr, "cancelled"),
        meetingJson("m-4", "Proveedor", "2026-03-05T10:00:00", true, nullptr, "scheduled", "virtual",
            "https://meet.example/cafe") });
}

// Turns the model's rows into text in their order. Headings get "# " in front, so one comparison
// checks the order, the titles and where the headings fall.
QStringList rowTexts(const MeetingListModel *model)
{
    QStringList out;
    for (int i = 0; i < model->rowCount(); ++i)
        out << (model->row(i).heading ? QStringLiteral("# ") + model->row(i).name : model->row(i).meeting.title);
    return out;
}

TEST_F(ScreenTest, TheListFormCrossFadesBetweenItsKeyedViews)
{
    // An answer that does not come holds the screen in its loading view for as long as the test
    // looks at it.
    listAnswer = FakeResponse::hanging();
    open();
    EXPECT_EQ(shownKey(), "meetings-loading");
    // The first screen and its hold on the container must be gone before the next one opens, or
    // the second would join the load that is still hanging.
    delete screen;
    settle();
    container->flushReleases();

    setList(Json::array());
    openLoaded();
    EXPECT_EQ(shownKey(), "meetings-empty");
    EXPECT_NE(screen->body()->current()->findChild<MascotActor *>(), nullptr);

    // A malformed list (a missing key) shows the fixed text, and the retry loads again.
    listAnswer = FakeResponse::json(200, R"([{"id":"m-1"}])");
    // The screen stays open while its controller asks again, so the error replaces a view that was
    // already there.
    container->invalidate(meetingsControllerProvider(MeetingView::upcoming));
    ASSERT_TRUE(spinUntil([&] { return shownKey() == "meetings-error"; }));
    auto *error = qobject_cast<ScreenError *>(screen->body()->current());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->messageText()->text(), MeetingsScreen::loadFailureText);
    setList(twoDays());
    // Counted after the failed load, so that the retry has to account for exactly one more GET.
    const int before = gets();
    QTest::mouseClick(error->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return shownKey() == "meetings-data"; }));
    EXPECT_EQ(gets(), before + 1);
    EXPECT_EQ(rowTexts(screen->model()), (QStringList { "Semanal", "Cata", "Horario de verano", "Proveedor" }));
}

TEST_F(ScreenTest, TheRowsTellSoonAndCancelledAndUpdateInPlace)
{
    setList(twoDays());
    openLoaded();
    const QDateTime now = scheduler.now();
    const auto &soon = screen->model()->row(0).meeting;
    EXPECT_EQ(MeetingTileDelegate::subtitle(soon, now), "Hoy, 09:30 · Ana Pérez · Empieza pronto");
    const auto &cancelled = screen->model()->row(2).meeting;
    EXPECT_EQ(MeetingTileDelegate::subtitle(cancelled, now), "Hoy, 16:00 · Ana Pérez · Cancelada");
    // A cancelled meeting starting in 30 minutes is never soon.
    Meeting early = cancelled;
    // 30 * 60 is 1800 seconds after 09:00, which gives 09:30: the same start for which the first
    // row reads "Empieza pronto". The cancelled state alone makes the difference.
    early.startsAt = now.addSecs(30 * 60);
    EXPECT_EQ(MeetingTileDelegate::subtitle(early, now), "Hoy, 09:30 · Ana Pérez · Cancelada");

    // A new list keeps the list view and the kept rows, by id.
    MeetingListView *list = screen->list();
    Json next = twoDays();
    // Takes out m-2, which leaves m-1 at index 0 to get a new title. The row count going from 4 to
    // 3 is the sign that the new list has reached the model.
    next.erase(1);
    next[0]["title"] = "Semanal (sala 2)";
    setList(next);
    container->invalidate(meetingsControllerProvider(MeetingView::upcoming));
    ASSERT_TRUE(spinUntil([&] { return screen->model()->rowCount() == 3; }));
    // The same pointer as before the reload: the view was kept, not built again.
    EXPECT_EQ(screen->list(), list);
    EXPECT_EQ(rowTexts(screen->model()), (QStringList { "Semanal (sala 2)", "Horario de verano", "Proveedor" }));
}

TEST_F(ScreenTest, TheRowsEnterFrameByFrame)
{
    // With this setting the entrance is played, so there are frames to compare while the clock is
    // moved.
    ScopedMotionSettings fullMotion { false };
    setList(Json::array({ meetingJson("m-1", "Semanal", "2026-03-04T09:30:00") }));
    open();
    ASSERT_TRUE(spinUntil([&] { return shownKey() == "meetings-data"; }));
    MeetingListView *list = screen->list();
    ASSERT_TRUE(screen->model()->row(0).revealStart.isValid());
    const QRect card = list->visualRect(screen->model()->index(0));
    auto shot = [&] { return list->viewport()->grab(card).toImage(); };
    // Taken before the clock moves, so it shows the card at the start of its entrance.
    const QImage first = shot();
    // The entrance (608 ms) is over, within the second for which the cards keep their texts' clock.
    scheduler.advance(700ms);
    drainEvents();
    const QImage entered = shot();
    EXPECT_NE(entered, first);
    // Well past the entrance, the picture must be the same to the pixel: nothing goes on moving
    // and no last frame is put right late.
    scheduler.advance(5s);
    drainEvents();
    EXPECT_EQ(shot(), entered) << "in place once its time is over";
}

TEST_F(ScreenTest, AClickedRowShowsNoFocusRingTheKeyboardDoes)
{
    // A ring there would read as the border of a meeting that starts soon.
    setList(twoDays());
    openLoaded();
    // A widget has keyboard focus only in an active window, and without focus the check for a ring
    // would pass for the wrong reason.
    QApplication::setActiveWindow(root.get());
    MeetingListView *list = screen->list();
    const int row = screen->model()->rowOf(QStringLiteral("m-2"));
    // Reads one pixel of the card, 2 to the right of its left edge and at half its height, where a
    // ring along the edge would cross. The surface colour there means no ring.
    auto edge = [&] {
        const QRect r = list->visualRect(screen->model()->index(row));
        return list->viewport()->grab().toImage().pixelColor(r.left() + 2, r.center().y());
    };
    const QColor surface = AppPalette::of(list).surface;
    clickRow(QStringLiteral("m-2"));
    auto *detail = topDialog<MeetingDetailDialog>();
    ASSERT_NE(detail, nullptr);
    QTest::mouseClick(detail->actionButton(QStringLiteral("Cerrar")), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return topDialog() == nullptr; }));
    settle();
    // The focus comes back for a reason that is neither the mouse nor Tab, so the ring has to
    // depend on how the row was reached.
    list->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(list->currentIndex().row(), row);
    EXPECT_EQ(edge(), surface);
    // Down and Up end on the same row, as asserted below. What differs from the check above is
    // that the keyboard was used last.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Up);
    ASSERT_EQ(list->currentIndex().row(), row);
    EXPECT_NE(edge(), surface) << "the keyboard shows where it is";
}

TEST_F(ScreenTest, ThousandsOfMeetingsAreRowsOfOneView)
{
    Json many = Json::array();
    for (int i = 0; i < 3000; ++i)
        many.push_back(meetingJson("m-" + std::to_string(i), "Reunión " + std::to_string(i), "2026-03-10T10:00:00"));
    setList(many);
    openLoaded();
    EXPECT_EQ(screen->model()->rowCount(), 3000);
    // The rows are painted by the delegate, so 3000 meetings leave the number of widgets at what
    // the screen itself needs.
    EXPECT_LT(screen->findChildren<QWidget *>().size(), 60) << "never a widget per meeting";
}

TEST_F(ScreenTest, TheAgendaMarksMeetingsAndRemindersAndKeepsTheServiceOrder)
{
    setList(twoDays());
    setReminders(Json::array({ { { "id", "r-1" }, { "text", "Llamar a la gestoría" },
        { "remind_at", "2026-03-04T08:00:00" }, { "repeat", "none" } } }));
    openLoaded(true);
    // No meeting falls on 4 March, so a mark there can come from the reminder alone. Waiting for
    // it makes sure that the reminders have been loaded as well as the list.
    ASSERT_TRUE(spinUntil([&] { return !screen->calendar()->marksOn(QDate(2026, 3, 4)).empty(); }));
    MonthCalendar *calendar = screen->calendar();
    // Both m-1 and m-3 fall on 2 March. One mark means that the cancelled m-3 was left out.
    EXPECT_EQ(calendar->marksOn(QDate(2026, 3, 2)).size(), 1u) << "the cancelled meeting adds no mark";
    EXPECT_EQ(calendar->marksOn(QDate(2026, 3, 2)).front().icon, "groups");
    EXPECT_EQ(calendar->marksOn(QDate(2026, 3, 4)).front().icon, "notifications");
    EXPECT_EQ(calendar->marksOn(QDate(2026, 3, 4)).front().title, "Llamar a la gestoría");
    // The service's order: "Hoy" comes back after "Mañana" and gets a second heading.
    EXPECT_EQ(rowTexts(screen->model()), (QStringList { "# Hoy", "Semanal", "# Mañana", "Cata", "# Hoy",
                                             "Horario de verano", "# 05/03", "Proveedor" }));
    // The cancelled one is listed, struck through and marked.
    EXPECT_TRUE(screen->model()->row(5).meeting.cancelled);
    // The rows scroll with the calendar: one page holds both.
    EXPECT_TRUE(screen->agendaScroll()->widget()->isAncestorOf(calendar));
    EXPECT_TRUE(screen->agendaScroll()->widget()->isAncestorOf(screen->list()));
    // The list is as tall as its rows need, so it has nothing to scroll by itself and the outer
    // page does the scrolling.
    EXPECT_GE(screen->list()->height(), screen->list()->contentHeight(screen->list()->width()));
}

TEST_F(ScreenTest, TheListAndTheAgendaLetThePageShowAroundTheirRows)
{
    // Whatever the screen stands on (the shell's glow) shows beside the calendar, beside the
    // headings, between the rows and below the last one, as it does around the screen.
    setList(twoDays());
    for (const bool agenda : { false, true }) {
        for (const ThemeMode mode : { ThemeMode::light, ThemeMode::dark }) {
            SCOPED_TRACE(testing::Message() << (agenda ? "agenda " : "list ") << (mode == ThemeMode::dark ? "dark" : "light"));
            auto *page = new GradientPage(root.get());
            page->setGeometry(root->rect());
            page->show();
            AppTheme::forMode(mode).applyTo(root.get(), false);
            openLoaded(agenda);
            // openLoaded puts the screen on the root, so it is moved onto the page to have the
            // gradient behind it. Qt hides a widget that gets a new parent, hence the show()
            // below.
            screen->setParent(page);
            screen->setGeometry(page->rect());
            screen->show();
            settle();
            MeetingListView *list = screen->list();
            ASSERT_NE(list, nullptr);
            // One picture with the screen on the page and one of the page alone. Where both agree,
            // the page shows through, and an empty list of covered points says so for the whole
            // area asked about.
            const QImage shown = page->shown();
            const QImage bare = page->bare();
            const QPoint origin = list->viewport()->mapTo(page, QPoint(0, 0));
            // The agenda starts with a heading, the plain list with a card. The strip lies near
            // the right end of the row, away from where a short heading such as "Hoy" is written.
            if (screen->model()->row(0).heading) {
                const QRect heading = list->visualRect(screen->model()->index(0)).translated(origin);
                EXPECT_EQ(coveredPoints(shown, bare, QRect(heading.right() - 40, heading.top(), 30, 6)), QList<QPoint>())
                    << "beside the first heading";
            }
            // Row 1 is a meeting in both forms: "Cata" in the list, "Semanal" under its heading in
            // the agenda. The gap is the lower part of the row's own rectangle, and the strip
            // leaves out one pixel at its top and two at its bottom. With a gap of 8 it would be 5
            // high.
            const QRect card = list->visualRect(screen->model()->index(1)).translated(origin);
            EXPECT_EQ(coveredPoints(shown, bare, QRect(card.left(), card.bottom() - MeetingTileDelegate::gap + 2,
                          card.width(), MeetingTileDelegate::gap - 3)),
                QList<QPoint>())
                << "between the rows";
            const QRect last = list->visualRect(screen->model()->index(screen->model()->rowCount() - 1)).translated(origin);
            // At most 120 high, and it stops short of the page's end. On a page of 700 with the
            // last row ending at 650, min(120, 42) gives 42. A row that ends closer than 8 to the
            // page's end leaves no height, and the check is skipped.
            const QRect below(last.left(), last.bottom() + 4, last.width(), std::min(120, page->height() - last.bottom() - 8));
            if (below.height() > 0) {
                EXPECT_EQ(coveredPoints(shown, bare, below), QList<QPoint>()) << "below the last row";
            }
            if (agenda) {
                MonthCalendar *calendar = screen->calendar();
                const QPoint belowCalendar = calendar->mapTo(page, QPoint(calendar->width() / 2, calendar->height() + 4));
                // If the calendar touched the rows, the sample would land on a card and tell
                // nothing about the gap.
                ASSERT_LT(belowCalendar.y(), list->mapTo(page, QPoint(0, 0)).y()) << "in the gap above the rows";
                EXPECT_EQ(coveredPoints(shown, bare, QRect(belowCalendar, QSize(40, 4))), QList<QPoint>())
                    << "below the calendar";
            }
            // The page owns the screen by now and takes it along, so the fixture's pointer is
            // cleared before the next round opens another.
            delete page;
            screen = nullptr;
            settle();
        }
    }
}

TEST_F(ScreenTest, AnEmptyAgendaShowsTheRemindersAndAPlainText)
{
    setList(Json::array());
    // A null "repeat" has to be read too: the mark awaited below appears only if this reminder was
    // accepted.
    setReminders(Json::array({ { { "id", "r-1" }, { "text", "Pagar" }, { "remind_at", "2026-03-06T09:00:00" },
        { "repeat", nullptr } } }));
    openLoaded(true);
    ASSERT_TRUE(spinUntil([&] { return !screen->calendar()->marksOn(QDate(2026, 3, 6)).empty(); }));
    EXPECT_EQ(shownKey(), "meetings-empty");
    auto *text = screen->agendaState()->findChild<QLabel *>(QStringLiteral("meetings-empty"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "No hay reuniones aquí");
    EXPECT_EQ(screen->findChild<MascotEmptyState *>(), nullptr) << "no mascot";
}

TEST_F(ScreenTest, AMalformedAgendaShowsTheErrorBelowTheCalendarAndKeepsTheMarks)
{
    setList(twoDays());
    openLoaded(true);
    // Valid JSON of the wrong shape, an object where a list is due. It comes after a good load, so
    // there are marks to keep.
    listAnswer = FakeResponse::json(200, R"({"not":"a list"})");
    container->invalidate(meetingsControllerProvider(MeetingView::upcoming));
    ASSERT_TRUE(spinUntil([&] { return shownKey() == "meetings-error"; }));
    auto *error = screen->agendaState()->findChild<ScreenError *>();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->messageText()->text(), MeetingsScreen::loadFailureText);
    // The two widgets have different parents, so both positions are mapped to the screen before
    // they are compared.
    EXPECT_GT(error->mapTo(screen, QPoint()).y(), screen->calendar()->mapTo(screen, QPoint()).y());
    EXPECT_EQ(screen->agendaState()->findChild<QWidget *>(QStringLiteral("meetings-error"))->height(), 340);
    EXPECT_FALSE(screen->calendar()->marksOn(QDate(2026, 3, 2)).empty()) << "the marks of the data held before";
}

TEST_F(ScreenTest, MeetingsNewOpensTheFormEvenWithoutThePermission)
{
    open(false, organizerAccount(false), true);
    EXPECT_EQ(screen->addButton(), nullptr);
    // Moving the clock by nothing still runs what is due now; the form is looked for after that,
    // not right after opening.
    scheduler.advance(0ms);
    drainEvents();
    auto *form = topDialog<MeetingFormDialog>();
    ASSERT_NE(form, nullptr);
    // Not dismissed by a click outside.
    clickScrim();
    EXPECT_EQ(topDialog(), form);
}

TEST_F(ScreenTest, CancellingAsksFirst)
{
    setList(twoDays());
    openLoaded();
    // Opens the detail of m-1 and presses its cancel button. An ASSERT inside a lambda leaves the
    // lambda, not the test, so the dialog expected next is looked up by the code that follows the
    // call.
    auto openCancel = [&] {
        clickRow(QStringLiteral("m-1"));
        auto *detail = topDialog<MeetingDetailDialog>();
        ASSERT_NE(detail, nullptr);
        QTest::mouseClick(detail->actionButton(QStringLiteral("Cancelar reunión")), Qt::LeftButton);
        drainEvents();
    };
    openCancel();
    auto *confirm = topDialog<ConfirmDialog>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->cancelButton()->text(), "Volver");
    EXPECT_EQ(confirm->confirmButton()->text(), "Cancelar reunión");
    EXPECT_TRUE(confirm->messageLabel()->text().contains(
        "Se cancelará \"Semanal\" para todos los participantes. Quedará en el historial."));
    QTest::mouseClick(confirm->cancelButton(), Qt::LeftButton);
    settle();
    openCancel();
    clickScrim();
    settle();
    EXPECT_TRUE(sent("POST").empty()) << "\"Volver\" and a click outside send nothing";
    // The third time the dialog is confirmed. The two rounds before it had to end without a POST,
    // so the one counted below belongs to this click.
    openCancel();
    const int before = server.requestCount();
    QTest::mouseClick(topDialog<ConfirmDialog>()->confirmButton(), Qt::LeftButton);
    waitQuiet(before + 2);
    const auto posts = sent("POST");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].path(), "/meetings/m-1/cancel");
    EXPECT_EQ(bodyOf(posts[0]), Json::object());
}

TEST_F(ScreenTest, ARefusedAnswerShowsTheServiceMessageReplacingTheSnackBar)
{
    setList(Json::array({ meetingJson("m-1", "Semanal", "2026-03-03T09:30:00", false, "pending") }));
    server.on("POST", "/meetings/m-1/respond", FakeResponse::error(403, "forbidden", "No estás invitado."));
    openLoaded();
    // A notice is already up. The clock is not moved after this, so the refusal can show in time
    // only by taking its place instead of waiting for it to run out.
    SnackBarHost::of(root.get())->show(QStringLiteral("Otro aviso"));
    clickRow(QStringLiteral("m-1"));
    auto *detail = topDialog<MeetingDetailDialog>();
    ASSERT_NE(detail, nullptr);
    QTest::mouseClick(detail->actionButton(QStringLiteral("Asistiré")), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return snackText() == "No estás invitado."; }));
    EXPECT_EQ(bodyOf(sent("POST").front()), Json({ { "response", "accepted" } }));
}

TEST_F(ScreenTest, AnAnswerWhoseReloadFailsSaysSoOnce)
{
    setList(Json::array({ meetingJson("m-1", "Semanal", "2026-03-03T09:30:00", false, "pending") }));
    openLoaded();
    // A list whose entry is a number, not a meeting. It is set once the first load is done, so the
    // POST succeeds and it is the reload after it that fails.
    listAnswer = FakeResponse::json(200, "[1]");
    QStringList shown;
    // Collects the messages as they are shown. Reading the current one at the end would not tell
    // whether the same text had been shown twice.
    QObject::connect(SnackBarHost::of(root.get()), &SnackBarHost::shown, [&](const QString &m) { shown << m; });
    clickRow(QStringLiteral("m-1"));
    const int before = server.requestCount();
    QTest::mouseClick(topDialog<MeetingDetailDialog>()->actionButton(QStringLiteral("No asistiré")), Qt::LeftButton);
    waitQuiet(before + 2);
    ASSERT_TRUE(spinUntil([&] { return !shown.isEmpty(); })) << snackText().toStdString();
    EXPECT_EQ(shown, QStringList { MeetingsScreen::loadFailureText });
    EXPECT_EQ(sent("POST").size(), 1u);
    EXPECT_EQ(bodyOf(sent("POST").front()), Json({ { "response", "declined" } }));
}

} // namespace
