/*
 * Drives dialogs, snack bars and the date picker in real widget windows and checks what they
 * answer, show and paint. A dialog is awaited in a coroutine started by launch, acted on by click,
 * key or window deletion, and its answer is read once the posted events are drained. Where delays
 * matter a ManualScheduler stands in for real time, so a timeout falls due only when the test
 * advances the clock. The painting tests compare pixels instead: the screen against a fresh render
 * of the window, or calendar cells against the palette. Hosts are looked up from a window, so each
 * test works on a window of its own.
 */
#include "core/async/Launch.h"
#include "core/async/ManualScheduler.h"
#include "core/motion/MotionSettings.h"
#include "core/theme/AppTheme.h"
#include "core/theme/AppPalette.h"
#include "core/widgets/DateTimePickers.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/FormDialog.h"
#include "core/widgets/NoticeBanner.h"
#include "core/widgets/SnackBarHost.h"

#include "Await.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QTableView>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace kivo;
using namespace std::chrono_literals;

namespace {

// The widget is held by value, so children parented to it, overlays among them, are destroyed when
// the struct leaves scope. The theme is applied before show(), so the first paint already has its
// colours.
struct OverlayWindow
{
    OverlayWindow()
    {
        AppTheme::light().applyTo(&widget);
        widget.resize(800, 600);
        widget.show();
    }
    QWidget widget;
};

// The card comes back without a parent, for the host to take in when it is shown. Its minimum size
// gives the empty widget an extent, small enough beside an 800 x 600 window to leave scrim around
// it.
QWidget *card()
{
    auto *w = new QWidget;
    w->setMinimumSize(200, 120);
    return w;
}

TEST(DialogHostTest, AwaitsTheResultGivenByTheDialog)
{
    ManualScheduler clock;
    ScopedScheduler scoped(clock);
    ScopedMotionSettings motion(false);
    OverlayWindow win;
    auto *dialog = card();
    auto *ok = new QPushButton(QStringLiteral("Aceptar"), dialog);
    // done() is handed the button, not the dialog, so the dialog to finish has to be found from a
    // widget inside it.
    QObject::connect(ok, &QPushButton::clicked, [ok] { DialogHost::done(ok, 42); });
    std::optional<int> result;
    bool finished = false;
    launch([&]() -> QCoro::Task<> {
        result = co_await DialogHost::of(&win.widget)->showFor<int>(dialog);
        finished = true;
    });
    auto *host = DialogHost::of(&win.widget);
    // No event has been processed since launch: the coroutine runs straight through to its
    // co_await, so the dialog is already on top here.
    EXPECT_EQ(host->topDialog(), dialog);
    EXPECT_TRUE(host->isVisible());
    ok->click();
    // Resumed from the event loop, not inside the click.
    EXPECT_FALSE(finished);
    // The click only queued the resumption; draining lets the coroutine go on past its co_await
    // and fill in both locals, which it holds by reference.
    test::drainEvents();
    EXPECT_TRUE(finished);
    // An empty optional never equals 42, so this also fails if the dialog closed without an
    // answer.
    EXPECT_EQ(result, 42);
    // The list drops the dialog as soon as it is answered, while the host itself is still visible
    // for the fade.
    EXPECT_TRUE(host->dialogs().isEmpty());
    // It fades out over 120 ms without taking the pointer, then the host goes away.
    EXPECT_TRUE(host->testAttribute(Qt::WA_TransparentForMouseEvents));
    clock.advance(120ms);
    EXPECT_FALSE(host->isVisible());
}

TEST(DialogHostTest, DismissalGivesNoResult)
{
    struct Case
    {
        const char *how;
        bool dismissible;
        bool closes;
    };
    // The same two gestures are tried with dismissal allowed and refused, so a dialog that closes
    // regardless of its options fails the last two cases.
    for (const Case c : { Case { "scrim", true, true }, Case { "escape", true, true },
             Case { "scrim", false, false }, Case { "escape", false, false } }) {
        SCOPED_TRACE(testing::Message() << c.how << " dismissible=" << c.dismissible);
        OverlayWindow win;
        struct Outcome
        {
            // Starts as a valid value, so an invalid result afterwards can only have been written
            // by the coroutine and not left over from the start.
            QVariant result = QStringLiteral("untouched");
            bool finished = false;
        };
        // Outlives the window: a dialog left open resolves when its window goes.
        auto outcome = std::make_shared<Outcome>();
        auto *dialog = card();
        // The outcome is captured by value to share its ownership, while the window is captured by
        // reference and used only before the coroutine suspends. In the refused cases the
        // coroutine is still waiting when this turn of the loop ends.
        launch([outcome, dialog, &win, c]() -> QCoro::Task<> {
            outcome->result = co_await DialogHost::of(&win.widget)
                                  ->show(dialog, DialogOptions { .dismissible = c.dismissible });
            outcome->finished = true;
        });
        test::drainEvents();
        auto *host = DialogHost::of(&win.widget);
        // Wrapped in std::string to compare the text; two const char pointers would compare
        // addresses.
        if (std::string(c.how) == "scrim")
            QTest::mouseClick(host->childAt(5, 5), Qt::LeftButton, {}, QPoint(5, 5));
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
        test::drainEvents();
        EXPECT_EQ(outcome->finished, c.closes);
        if (c.closes) {
            EXPECT_FALSE(outcome->result.isValid());
        } else {
            // A refused gesture must leave the dialog on top, not merely unanswered.
            EXPECT_EQ(host->topDialog(), dialog);
        }
    }
}

TEST(DialogHostTest, StacksAndResolvesEveryWaiterWhenTheWindowGoes)
{
    // On the heap, so that the test can destroy the window while both coroutines still wait.
    auto *win = new OverlayWindow;
    int dismissed = 0;
    for (int i = 0; i < 2; ++i) {
        launch([&, win]() -> QCoro::Task<> {
            const QVariant r = co_await DialogHost::of(&win->widget)->show(card());
            if (!r.isValid())
                ++dismissed;
        });
    }
    auto *host = DialogHost::of(&win->widget);
    // ASSERT rather than EXPECT, because last() on an empty list in the next check would be
    // invalid.
    ASSERT_EQ(host->dialogs().size(), 2);
    EXPECT_EQ(host->topDialog(), host->dialogs().last());
    // Both waiters must come back with an invalid QVariant, which takes the count from 0 to 2. One
    // that never resumed would leave it short.
    delete win;
    test::drainEvents();
    EXPECT_EQ(dismissed, 2);
}

TEST(DialogHostTest, OneHostPerWindowAboveLaterChildren)
{
    OverlayWindow win;
    auto *inner = new QWidget(&win.widget);
    // Asking from a nested widget must lead to its window's host, not make a second one.
    EXPECT_EQ(DialogHost::of(inner), DialogHost::of(&win.widget));
    auto task = DialogHost::of(inner)->show(card());
    auto *late = new QWidget(&win.widget);
    late->show();
    test::drainEvents();
    const auto children = win.widget.children();
    // Qt keeps children() in stacking order, the topmost last, so a higher index means the host
    // lies above the sibling added after it.
    EXPECT_GT(children.indexOf(DialogHost::of(&win.widget)), children.indexOf(late));
}

// A form that grows while it is open (a warning appears under its fields): what the window shows
// at its rounded corners is the page under the scrim, as a fresh picture of the window shows it, in
// both themes; no dark square of the dialog's former size or shadow stays behind.
TEST(DialogHostTest, AGrowingDialogsCornersShowThePageUnderTheScrim)
{
    ManualScheduler clock;
    ScopedScheduler scoped(clock);
    ScopedMotionSettings motion(true);
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // A see-through window over an opaque page, like the client's.
        QWidget window;
        window.setAttribute(Qt::WA_TranslucentBackground);
        (dark ? AppTheme::dark() : AppTheme::light()).applyTo(&window);
        class Page : public QWidget
        {
        public:
            using QWidget::QWidget;
            void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QColor(0x60, 0xa0, 0x60)); }
        };
        auto *page = new Page(&window);
        // Tells Qt that the page covers all its pixels itself, which the full fill in paintEvent
        // honours; nothing beneath it is then painted first.
        page->setAttribute(Qt::WA_OpaquePaintEvent);
        window.resize(900, 700);
        page->setGeometry(window.rect());
        window.show();
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->addWidget(new QLabel(QStringLiteral("Título")));
        auto *banner = new NoticeBanner(QStringLiteral("Escribe un título para la tarea."));
        // Hidden before the dialog is laid out, so the first size leaves no room for it and
        // showing it later forces the growth.
        banner->hide();
        column->addWidget(banner);
        auto *dialog = new FormDialog(QStringLiteral("Nueva tarea"), content, { new QPushButton(QStringLiteral("Guardar")) });
        launch([&]() -> QCoro::Task<> { (void)co_await DialogHost::of(&window)->show(dialog); });
        test::drainEvents();
        // Left in the parent's coordinates, unlike the later rectangle, since only its height is
        // used.
        const QRect before = dialog->geometry();
        banner->show();
        test::drainEvents();
        // Mapped into the window's coordinates, because the corners are looked up in pictures of
        // the whole window.
        const QRect after = dialog->geometry().translated(dialog->parentWidget()->mapTo(&window, QPoint()));
        ASSERT_GT(after.height(), before.height()) << "the dialog grew";
        // grabWindow reads what is on the screen, including anything left from earlier paints,
        // while grab() below renders the widgets anew. Stale pixels show up as a difference
        // between the two.
        const QImage live = window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage fresh = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(live.isNull());
        // Around the corners and along the edges, inside the shadow's reach: the shadow of the
        // new size, as a fresh picture has it, not a mix of the old one and the new.
        int worst = 0;
        QPoint worstAt;
        // Clipped to the window so that no lookup falls outside the pictures. Widget coordinates
        // serve directly as pixel positions, which takes a device pixel ratio of 1.
        const QRect reach = after.adjusted(-60, -60, 60, 70) & window.rect();
        for (int y = reach.top(); y <= reach.bottom(); y += 2)
            for (int x = reach.left(); x <= reach.right(); x += 2) {
                const QPoint at(x, y);
                // Skips the dialog's inside, more than 30 pixels in from its edges, leaving the
                // band where corners and shadow lie.
                if (after.adjusted(30, 30, -30, -30).contains(at))
                    continue;
                const QColor l = live.pixelColor(at);
                const QColor f = fresh.pixelColor(at);
                // The three channel differences are summed: 3 + 3 + 3 gives 9 and still passes,
                // while 10 in a single channel fails.
                const int d = std::abs(l.red() - f.red()) + std::abs(l.green() - f.green()) + std::abs(l.blue() - f.blue());
                if (d > worst) {
                    worst = d;
                    worstAt = at;
                }
            }
        EXPECT_LE(worst, 9) << "at " << worstAt.x() << "," << worstAt.y() << " of a dialog at " << after.x() << ","
                            << after.y() << " " << after.width() << "x" << after.height();
        // Closed and drained while the window still stands, so the coroutine that refers to this
        // turn's locals does not outlast them.
        DialogHost::of(&window)->close(dialog);
        test::drainEvents();
    }
}

TEST(SnackBarHostTest, ClosesAfterFourSecondsUnlessItHasAnAction)
{
    ManualScheduler clock;
    ScopedScheduler scoped(clock);
    OverlayWindow win;
    auto *host = SnackBarHost::of(&win.widget);
    host->show(QStringLiteral("Guardado."));
    EXPECT_EQ(host->currentMessage(), QStringLiteral("Guardado."));
    clock.advance(3999ms);
    EXPECT_EQ(host->currentMessage(), QStringLiteral("Guardado."));
    // 3999 + 1 reaches exactly 4000 ms, so the pair of checks pins the timeout to the millisecond.
    clock.advance(1ms);
    EXPECT_TRUE(host->currentMessage().isEmpty());

    int undone = 0;
    host->show(QStringLiteral("Tarea eliminada."),
        SnackBarOptions { .actionLabel = QStringLiteral("Deshacer"), .onAction = [&] { ++undone; } });
    // Fifteen times the usual four seconds: a bar with an action waits for the user.
    clock.advance(60s);
    EXPECT_EQ(host->currentMessage(), QStringLiteral("Tarea eliminada."));
    auto *bar = host->currentBar();
    // The click goes to the middle of actionRect(), in the bar's own coordinates, so the action is
    // reached through mouse handling and not by calling onAction.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionRect().center());
    EXPECT_EQ(undone, 1);
    EXPECT_TRUE(host->currentMessage().isEmpty());
}

TEST(SnackBarHostTest, QueuesUnlessTheCallerReplaces)
{
    ManualScheduler clock;
    ScopedScheduler scoped(clock);
    OverlayWindow win;
    auto *host = SnackBarHost::of(&win.widget);
    host->show(QStringLiteral("Primero"));
    host->show(QStringLiteral("Segundo"));
    EXPECT_EQ(host->currentMessage(), QStringLiteral("Primero"));
    // Only the second message counts as waiting; the one on show is not included.
    EXPECT_EQ(host->waitingCount(), 1);
    // One advance both closes the first bar and brings up the second.
    clock.advance(4s);
    EXPECT_EQ(host->currentMessage(), QStringLiteral("Segundo"));
    // Replacing: hide the one shown, then show the new one.
    host->hideCurrent();
    host->show(
        QStringLiteral("No se pudo abrir el enlace de la reunión."), SnackBarOptions { .duration = 4s });
    EXPECT_EQ(host->currentMessage(), QStringLiteral("No se pudo abrir el enlace de la reunión."));
    // The replacement went straight on show because the queue was empty after hideCurrent(), so
    // nothing waits behind it.
    EXPECT_EQ(host->waitingCount(), 0);
    host->clear();
    EXPECT_TRUE(host->currentMessage().isEmpty());
    // Deferred deletions are delivered by hand, since this test runs no event loop that would do
    // it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    clock.advance(1s);
    // A timer still scheduled here would later fire for a bar that is gone.
    EXPECT_EQ(clock.pendingCount(), 0);
}

} // namespace

namespace {
// Every day cell of the picker's month grid, with the date it shows.
std::vector<std::pair<QRect, QDate>> dayCells(QCalendarWidget *calendar)
{
    // QCalendarWidget draws its month in an inner table view, found here by type. The rows start
    // at 1 because row 0 holds the weekday names, and columns start at 0, which takes week numbers
    // to be off.
    auto *view = calendar->findChild<QTableView *>();
    std::vector<std::pair<QRect, QDate>> out;
    // For March 2026 the first is a Sunday, dayOfWeek 7, so the start moves by 1 - 7 = -6 days to
    // Monday 23 February. The 42 cells then run to 5 April.
    const QDate firstOfMonth(calendar->yearShown(), calendar->monthShown(), 1);
    // Monday first: the grid opens on the Monday on or before the first of the month.
    QDate day = firstOfMonth.addDays(1 - firstOfMonth.dayOfWeek());
    for (int row = 1; row <= 6; ++row)
        for (int col = 0; col < 7; ++col, day = day.addDays(1))
            out.push_back({ view->visualRect(view->model()->index(row, col)).translated(view->viewport()->mapTo(calendar, QPoint())), day });
    return out;
}
} // namespace

// Days out of reach are muted ink on the card, in both themes: no grey block behind them.
TEST(DatePickerTest, OutOfRangeDaysSitOnTheCardLikeTheOthersInBothThemes)
{
    ManualScheduler clock;
    ScopedScheduler scoped(clock);
    ScopedMotionSettings motion(true);
    for (const AppTheme *theme : { &AppTheme::light(), &AppTheme::dark() }) {
        QWidget window;
        theme->applyTo(&window);
        window.resize(700, 600);
        window.show();
        const QDate first(2026, 3, 11);
        auto *picker = new DatePickerDialog(QDate(2026, 3, 12), first, QDate(2026, 12, 31));
        auto task = DialogHost::of(&window)->show(picker);
        test::drainEvents();
        QCalendarWidget *calendar = picker->calendar();
        EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Monday);
        EXPECT_EQ(calendar->locale().language(), QLocale::Spanish);
        // Grabbed from the calendar itself, so the picture and the cells share one origin.
        const QImage shot = calendar->grab().toImage();
        const QColor surface = AppPalette::of(picker).surface;
        int outside = 0;
        for (const auto &[cell, date] : dayCells(calendar)) {
            SCOPED_TRACE(qPrintable(date.toString(Qt::ISODate)));
            // A corner of the cell, away from the day's number and its mark.
            EXPECT_EQ(shot.pixelColor(cell.topLeft() + QPoint(1, 1)).rgb(), surface.rgb());
            // Adds 1 for a date before the minimum. With March on show that is 23 February to 10
            // March, 6 + 10 = 16 cells.
            outside += date < first;
        }
        EXPECT_GT(outside, 7); // the case was met
    }
}
