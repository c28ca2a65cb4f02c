// The home pages: the overview's shapes, tiles, counters and buttons; the desktop home's statistics,
// chat bar and entrance; the appearance page and what it stores.
#include "HomeHarness.h"
#include "../shell/ClientShellParts.h"

#include "core/theme/AppPalette.h"
#include "core/theme/AppTheme.h"
#include "core/theme/TextStyles.h"
#include "core/theme/ThemeModeProvider.h"
#include "core/widgets/MotionEffect.h"
#include "core/widgets/QuickAccessTile.h"
#include "core/widgets/SnackBarHost.h"
#include "features/business/data/BusinessProviders.h"
#include "features/home/presentation/AppearanceScreen.h"
#include "features/home/presentation/DesktopHome.h"
#include "features/home/presentation/HomeOverview.h"
#include "features/home/presentation/HomeScreen.h"
#include "features/companion/presentation/KivoMascot.h"
#include "features/assistant/application/AssistantController.h"
#include "features/home/presentation/HomeScreens.h"
#include "features/home/presentation/HomeWidgets.h"
#include "features/meetings/application/MeetingsController.h"
#include "features/messages/application/ThreadController.h"
#include "features/personal/data/PersonalApi.h"
#include "features/reminders/data/RemindersApi.h"
#include "features/shell/presentation/DesktopEntrance.h"
#include "features/shell/presentation/ItemContent.h"
#include "features/shell/presentation/MobileShell.h"
#include "features/tasks/application/TasksController.h"

#include <QFile>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

namespace {

// Only the pending count varies; the other figures are fixed and merely complete the answer.
QByteArray taskSummary(int pending)
{
    return QStringLiteral(R"({"all":9,"pending":%1,"completed":2,"priority":1,"mine":3,"can_create":true})")
        .arg(pending)
        .toUtf8();
}

// Registers the answers to the two counter requests. Tests call it before they make the view, so
// that the first request already finds its answer.
void answerCounters(HomeHarness &h, int pending = 0, int unread = 0)
{
    h.server.on("GET", "/tasks/summary", FakeResponse::json(200, taskSummary(pending)));
    h.server.on("GET", "/messages/unread", FakeResponse::json(200, QStringLiteral(R"({"unread":%1})").arg(unread).toUtf8()));
}

QStringList labels(const HomeTileGrid *grid)
{
    QStringList out;
    for (QuickAccessTile *t : grid->tiles())
        out << t->label();
    return out;
}

// Removes the Unicode isolate marks U+2068 and U+2069, which are invisible but would make a
// comparison with ordinary text fail. The string is taken by value because remove changes it in
// place.
QString plain(QString shown)
{
    return shown.remove(QChar(0x2068)).remove(QChar(0x2069));
}

// Sleeps on the current scheduler, which under HomeHarness is the manual clock, so the value
// arrives only once a test has advanced one second. The value is a by-value parameter and so lives
// in the coroutine's frame across the wait.
template<typename T>
QCoro::Task<T> afterOneSecond(T value)
{
    co_await Scheduler::current().sleep(1s);
    co_return value;
}

// --- Themed text -----------------------------------------------------------------------------------

bool paintsColour(QWidget *w, const QColor &want)
{
    // The match must be exact. Smoothed letter edges are blends of text and background, so the
    // caller's text holds solid block characters, whose inside has the pure colour.
    const QImage shot = w->grab().toImage();
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (QColor(shot.pixel(x, y)).rgb() == want.rgb())
                return true;
    return false;
}

TEST(ThemedTextLabel, PaintsItsToneInTheThemeItIsShownInAndMeasuresAgainAfterAChange)
{
    QWidget root;
    AppTheme::dark().applyTo(&root);
    auto *text = new ThemedText(QStringLiteral("██ Ventas"), textStyle(TextStyle::headlineMedium), ThemedText::Tone::muted, &root);
    text->resize(300, 60);
    EXPECT_TRUE(paintsColour(text, AppPalette::dark().mutedText));
    EXPECT_FALSE(paintsColour(text, AppPalette::light().mutedText));
    AppTheme::light().applyTo(&root);
    EXPECT_TRUE(paintsColour(text, AppPalette::light().mutedText));

    // The height is asked for twice at the same width, so a remembered one may answer the second
    // call. Setting a longer text must then drop it, or the larger height expected below would not
    // appear.
    const int one = text->heightForWidth(120);
    EXPECT_EQ(text->heightForWidth(120), one);
    text->setText(QStringLiteral("██ Ventas del mes y de todo el año anterior"));
    EXPECT_GT(text->heightForWidth(120), one) << "a longer text is measured again";
}

// --- Overview -------------------------------------------------------------------------------------

TEST(HomeOverviewPage, CompactOwnerWithoutSettingsGetsFiveTilesInTwoColumns)
{
    HomeHarness h;
    answerCounters(h, 0);
    // The section list leaves out business as well as settings. The width of 420 is far below the
    // 640 where the desktop shape begins for employees.
    auto *o = h.show(new HomeOverview(*h.container, owner({ "home", "chat", "tasks", "calendar", "team", "more" })),
        QSize(420, 800));
    ASSERT_EQ(o->shape(), HomeOverview::Shape::compact);
    ASSERT_TRUE(o->tileGrid());
    EXPECT_EQ(labels(o->tileGrid()), QStringList({ "Equipo", "Tareas", "Calendario", "Reuniones", "Reportes" }));
    EXPECT_EQ(o->tileGrid()->columns(), 2);
    const auto tiles = o->tileGrid()->tiles();
    // With two columns, tiles 0 and 1 share a row and tile 2 starts the next one.
    EXPECT_EQ(tiles[0]->y(), tiles[1]->y());
    EXPECT_GT(tiles[2]->y(), tiles[1]->y());
    EXPECT_EQ(o->mascot()->mascotSize(), 104);
    EXPECT_GT(o->mascot()->x(), o->greeting()->x()) << "the mascot stands right of the greeting";
}

// The phone's home tab: the overview is made inside the window, built once for the phone's width
// (never first for a wider one), and its own scroll area is the tab's only one, where the pull works.
TEST(HomeOverviewPage, OnThePhoneHomeTabTheOverviewIsBuiltOnceAndScrollsByItself)
{
    installHomeScreens();
    HomeHarness h;
    answerCounters(h, 2);
    // The window gets the phone's width before the shell exists, so the overview has no wider size
    // to build for first.
    h.root->resize(420, 800);
    auto *shell = new MobileShell(*h.container, owner(), h.root.get());
    ItemContent *content = shell->shownContent();
    ASSERT_TRUE(content);
    auto *overview = qobject_cast<HomeOverview *>(content->content());
    ASSERT_TRUE(overview);
    EXPECT_EQ(overview->shape(), HomeOverview::Shape::compact);
    // A QPointer turns null when its widget is deleted. The later comparison therefore notices a
    // rebuilt page even if the new one landed at the old address.
    const QPointer<QScrollArea> page = overview->findChild<QScrollArea *>(QStringLiteral("overviewPage"));
    ASSERT_TRUE(page);
    // Tiles left over from an earlier build would still be children of the grid, and would make
    // this count larger than the list of current tiles.
    EXPECT_EQ(int(overview->tileGrid()->findChildren<QuickAccessTile *>().size()), int(overview->tileGrid()->tiles().size()))
        << "each tile made once";
    h.show(shell, QSize(420, 800));
    EXPECT_EQ(page.data(), overview->findChild<QScrollArea *>(QStringLiteral("overviewPage"))) << "not built again";
    // The search goes through all descendants, so the one hit is the overview's own page.
    EXPECT_EQ(content->findChildren<QAbstractScrollArea *>().size(), 1) << "no second scrolling page";
    EXPECT_TRUE(content->hasPull());
}

// A hidden overview (a shell on its way out) keeps its page when the window's width changes, and
// takes the new shape once shown again.
TEST(HomeOverviewPage, AHiddenOverviewChangesShapeOnlyWhenShownAgain)
{
    HomeHarness h;
    answerCounters(h);
    auto *o = h.show(new HomeOverview(*h.container, businessOwner()), QSize(1200, 800));
    ASSERT_EQ(o->shape(), HomeOverview::Shape::wide);
    // Tracks the wide page's lifetime: it must still be alive after the resize, not just be
    // reported as wide.
    const QPointer<QScrollArea> wide = o->findChild<QScrollArea *>(QStringLiteral("overviewPage"));
    o->hide();
    h.root->resize(420, 800);
    drainEvents();
    EXPECT_EQ(o->shape(), HomeOverview::Shape::wide);
    EXPECT_TRUE(wide);
    // Showing is what brings the pending change about; the window already has its new width by
    // then. The mascot's size changes with the shape, from 180 in the wide one to 104.
    o->show();
    drainEvents();
    EXPECT_EQ(o->shape(), HomeOverview::Shape::compact);
    EXPECT_EQ(o->mascot()->mascotSize(), 104);
}

// Counts the widgets that paint while it lives.
struct PaintCounter : QObject
{
    // A filter on the application sees an event before its receiver does, whichever widget that
    // is, so paints of the mascot's ancestors are caught along with its own.
    PaintCounter() { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted << watched;
        // False lets the event go on to its widget; true would swallow it and, for a paint, leave
        // the widget undrawn.
        return false;
    }
    // Holds one entry for each paint event, so a widget may appear more than once. The pointers
    // serve for comparison only and own nothing.
    QList<QObject *> painted;
};

// The looping mascot draws about sixteen frames a second at rest: a frame paints the mascot alone,
// not every widget of the window under it, and what it shows around the picture is still the page
// under it, also after the window's look changes.
TEST(HomeOverviewPage, AMascotFramePaintsOnlyTheMascotOverTheRightBackground)
{
    // The two accounts put the mascot in different places at this width: in the business overview
    // for the first, in the desktop home for the second.
    for (const Account &account : { businessOwner(), owner() }) {
        SCOPED_TRACE(account.displayName.toStdString());
        installHomeScreens();
        HomeHarness h;
        answerCounters(h);
        AppTheme::light().applyTo(h.root.get());
        auto *home = h.show(new HomeScreen(*h.container, account), QSize(1200, 800));
        auto *o = home->findChild<HomeOverview *>();
        ASSERT_TRUE(o);
        // The business overview, or the desktop home after its entrance.
        KivoMascot *mascot = o->desktopHome() ? o->desktopHome()->mascot()->mascot() : o->mascot()->mascot();
        // The welcome is ended before time moves, so that the frames compared below are taken at
        // rest.
        h.container->notifier(assistantControllerProvider)->welcomeFinished();
        h.advance(4s); // after the entrance
        h.root->grab(); // the first frame, as on screen
        struct Row
        {
            const AppTheme *theme;
            QSize window; // wider, the centred column moves the mascot
        };
        // The rows run one after another on the same window. The second changes only the theme and
        // the third only the width, so each checks that the mascot renews the background it holds
        // after that one change.
        for (const Row &r : { Row { &AppTheme::light(), QSize(1200, 800) }, Row { &AppTheme::dark(), QSize(1200, 800) },
                 Row { &AppTheme::dark(), QSize(1500, 800) } }) {
            r.theme->applyTo(h.root.get());
            h.root->resize(r.window);
            drainEvents();
            const QImage before = h.root->grab().toImage();
            ASSERT_TRUE(mascot->isVisible());
            mascot->repaint(); // also paints what the window had left to paint
            // Read after the first repaint, because that one may rightly take the page anew for
            // the changed theme or width. From here on the number must stand still.
            const int takes = mascot->backdropTakes();
            PaintCounter counter;
            // repaint draws at once instead of posting an update, so the counter's list is
            // complete when the next line runs. The counter was made after the first repaint and
            // sees this frame alone.
            mascot->repaint();
            QStringList under;
            // Climbs from the mascot's parent to the window and collects each ancestor that
            // painted. Their class and object names go into the failure message.
            for (QWidget *w = mascot->parentWidget(); w; w = w->parentWidget())
                if (counter.painted.contains(w))
                    under << w->metaObject()->className() + QStringLiteral(":") + w->objectName();
            EXPECT_TRUE(under.isEmpty()) << under.join(' ').toStdString();
            EXPECT_TRUE(counter.painted.contains(mascot));
            EXPECT_EQ(mascot->backdropTakes(), takes) << "the page under it is taken once, not for every frame";
            // The picture's corner is see-through: it shows the page as it is just beside the mascot.
            const QImage shown = h.root->grab().toImage();
            // The point (1, 1) is just inside the mascot's corner. Three pixels to the left is x =
            // -2 in the mascot's own coordinates, which is just outside it.
            const QPoint corner = mascot->mapTo(h.root.get(), QPoint(1, 1));
            const QColor inside = shown.pixelColor(corner);
            const QColor beside = shown.pixelColor(corner - QPoint(3, 0));
            // Adds the differences of the three channels, which leaves room for a background that
            // shades slightly from one point to the other. For example, (250, 250, 255) against
            // (248, 249, 252) gives 2 + 1 + 3 = 6 and still passes.
            EXPECT_LE(std::abs(inside.red() - beside.red()) + std::abs(inside.green() - beside.green())
                    + std::abs(inside.blue() - beside.blue()), 6)
                << inside.name().toStdString() << " against " << beside.name().toStdString();
            EXPECT_EQ(shown, before) << "a frame at rest changes nothing";
        }
    }
}

// While the page moves under an effect (the shell's transition), the mascot shows what a see-through
// one would: no patch of the page travels with it.
TEST(HomeOverviewPage, UnderAMovingPageTheMascotShowsWhatASeeThroughOneWould)
{
    installHomeScreens();
    HomeHarness h;
    answerCounters(h);
    AppTheme::light().applyTo(h.root.get());
    auto *home = h.show(new HomeScreen(*h.container, businessOwner()), QSize(1200, 800));
    h.container->notifier(assistantControllerProvider)->welcomeFinished();
    h.advance(4s);
    auto *o = home->findChild<HomeOverview *>();
    ASSERT_TRUE(o);
    KivoMascot *mascot = o->mascot()->mascot();
    // Without this check the test could compare two see-through pictures and pass without having
    // tried the covering one.
    ASSERT_TRUE(mascot->coversBackdrop());
    h.root->grab();
    // Stands for a moment in the middle of a transition: the page is 12 pixels lower and at 60
    // percent opacity.
    MotionEffect::apply(o, MotionLook { QPointF(0, 12), 0.6 });
    h.root->grab(); // the frame where the mascot finds the effect
    const QImage covered = h.root->grab().toImage();
    // The same window drawn without the covering is the reference. The clock isn't advanced
    // between the two pictures, so a difference can only come from how the mascot treats its
    // background.
    mascot->setCoversBackdrop(false);
    const QImage seeThrough = h.root->grab().toImage();
    EXPECT_EQ(covered, seeThrough);
    MotionEffect::apply(o, MotionLook {});
}

TEST(HomeOverviewPage, WideColumnsFollowTheTileCount)
{
    struct Row
    {
        const char *name;
        Account account;
        int tiles;
        int columns;
    };
    // A copy of the business owner with one flag changed, so the two additional tiles and the
    // other column count follow from firstRelease alone.
    Account firstRelease = businessOwner();
    firstRelease.firstRelease = true;
    const Row rows[] = {
        { "business", businessOwner(), 4, 4 },
        { "first-release company with business", firstRelease, 6, 3 },
    };
    for (const Row &r : rows) {
        // Each row has its own server, container and window, so nothing carries over from the row
        // before.
        HomeHarness h;
        answerCounters(h);
        auto *o = h.show(new HomeOverview(*h.container, r.account), QSize(1200, 800));
        ASSERT_EQ(o->shape(), HomeOverview::Shape::wide) << r.name;
        ASSERT_TRUE(o->tileGrid()) << r.name;
        EXPECT_EQ(int(o->tileGrid()->tiles().size()), r.tiles) << r.name << labels(o->tileGrid()).join(',').toStdString();
        // Four tiles fill a single row of four, and six fill two rows of three.
        EXPECT_EQ(o->tileGrid()->columns(), r.columns) << r.name;
        EXPECT_EQ(o->mascot()->mascotSize(), 180) << r.name;
    }
}

TEST(HomeOverviewPage, CountersOnlyForTheirTiles)
{
    {
        HomeHarness h;
        answerCounters(h, 0, 0);
        Account m = manager();
        auto *o = h.show(new HomeOverview(*h.container, m), QSize(420, 800));
        // The answers come over HTTP, so the event loop has to run until they are in. The
        // condition asks for exactly one inbox request as well as the text of the tasks tile.
        ASSERT_TRUE(spinUntil([&] { return h.server.requestsTo("GET", "/messages/unread").size() == 1
                                             && o->tileGrid()->tiles()[0]->subtitle() == QStringLiteral("0 pendientes"); }));
        // Gives the unread answer a further chance to arrive, since the wait above only proves
        // that its request was received.
        drainEvents();
        EXPECT_EQ(o->tileGrid()->tiles()[3]->label(), QStringLiteral("Chat interno"));
        EXPECT_EQ(o->tileGrid()->tiles()[3]->subtitle(), QString()) << "no subtitle at 0 unread";
    }
    {
        HomeHarness h;
        answerCounters(h, 1, 0);
        auto *o = h.show(new HomeOverview(*h.container, owner()), QSize(420, 800));
        // A count of one takes the singular, where the manager's zero above takes the plural. The
        // wait also comes before the checks for absent requests, so the page has had time to send
        // them.
        ASSERT_TRUE(spinUntil([&] { return o->tileGrid()->tiles()[1]->subtitle() == QStringLiteral("1 pendiente"); }));
        EXPECT_TRUE(h.server.requestsTo("GET", "/messages/unread").empty()) << "no inbox tile, no request";
        EXPECT_TRUE(h.server.requestsTo("GET", "/business/summary").empty());
    }
}

TEST(HomeOverviewPage, BusinessCardShowsADashThenTheAmount)
{
    BusinessSummary summary;
    summary.salesTotal = 1234.5;
    // Replaces the summary with one that takes a second on the manual clock. That holds the card
    // in its loading state for the first check, and no server answer is needed.
    HomeHarness h(false, { overrideWith(businessSummaryProvider,
                              QueryProvider<BusinessSummary>::Factory([summary](Ref) { return afterOneSecond(summary); })) });
    answerCounters(h);
    auto *o = h.show(new HomeOverview(*h.container, businessOwner()), QSize(1200, 800));
    ASSERT_TRUE(o->businessCard());
    EXPECT_EQ(o->businessCard()->amountText(), QStringLiteral("—"));
    h.advance(1s);
    // The amount is written the Spanish way, with a point for thousands, a comma for decimals and
    // always two of these: 1234.5 becomes 1.234,50.
    EXPECT_EQ(o->businessCard()->amountText(), QStringLiteral("1.234,50"));
    // The card's buttons open the ledger's screens.
    auto buttons = o->businessCard()->findChildren<QPushButton *>();
    // Asserted rather than expected, because the next lines index both buttons. The first leads to
    // the sales and the second to the summary.
    ASSERT_EQ(buttons.size(), 2);
    buttons[0]->click();
    EXPECT_EQ(h.container->read(shellControllerProvider).item->id, QStringLiteral("business.sales"));
    buttons[1]->click();
    EXPECT_EQ(h.container->read(shellControllerProvider).item->id, QStringLiteral("business.summary"));
}

TEST(HomeOverviewPage, PlatformButtonOpensTheCompanies)
{
    HomeHarness h;
    auto *o = h.show(new HomeOverview(*h.container, platformAdmin()), QSize(1200, 800));
    EXPECT_EQ(o->shape(), HomeOverview::Shape::wide);
    EXPECT_FALSE(o->tileGrid()) << "no tiles";
    EXPECT_EQ(o->subtitle()->text(), QStringLiteral("Panel de la plataforma KIVO BOT."));
    ASSERT_TRUE(o->platformButton());
    QTest::mouseClick(o->platformButton(), Qt::LeftButton);
    EXPECT_EQ(h.container->read(shellControllerProvider).item->id, QStringLiteral("platform.companies"));
    // This account has no tasks section and no tiles to fill, so the page must not ask for the
    // tasks counter either.
    EXPECT_TRUE(h.server.requestsTo("GET", "/tasks/summary").empty());
}

TEST(HomeOverviewPage, ChatEntryIsOneButtonIntoTheChat)
{
    HomeHarness h;
    answerCounters(h);
    auto *o = h.show(new HomeOverview(*h.container, businessOwner()), QSize(1200, 800));
    ASSERT_TRUE(o->chatEntry());
    // The name speaks for the whole control. Child widgets would turn up as separate elements for
    // a screen reader, so there must be none.
    EXPECT_EQ(o->chatEntry()->accessibleName(), QStringLiteral("Chatea con KIVO"));
    EXPECT_TRUE(o->chatEntry()->findChildren<QWidget *>().isEmpty()) << "its parts are not exposed";
    QTest::mouseClick(o->chatEntry(), Qt::LeftButton);
    EXPECT_EQ(h.container->read(shellControllerProvider).item->id, QStringLiteral("chat.main"));
}

TEST(HomeOverviewPage, EmployeeCompactAt639DesktopHomeAt640)
{
    HomeHarness h;
    answerCounters(h);
    // The desktop home has a meetings card, whose figures answerCounters doesn't cover.
    h.server.on("GET", "/meetings/summary", FakeResponse::json(200, R"({"upcoming":2,"today":1,"can_create":true})"));
    auto *o = h.show(new HomeOverview(*h.container, employee()), QSize(639, 800));
    EXPECT_EQ(o->shape(), HomeOverview::Shape::compact);
    EXPECT_EQ(o->tileGrid()->columns(), 2);
    EXPECT_EQ(o->mascot()->mascotSize(), 104);
    // One pixel is enough: 639 gives the compact shape and 640 the desktop one, on the same widget
    // and without making it again.
    h.root->resize(640, 800);
    drainEvents();
    EXPECT_EQ(o->shape(), HomeOverview::Shape::desktop);
    EXPECT_TRUE(o->desktopHome());
}

TEST(HomeOverviewPage, GreetsTheFirstWordAsPlainText)
{
    const std::pair<const char *, const char *> rows[] = {
        { "Ana María Torres", "¡Hola, Ana!" },
        { " Ana", "¡Hola, !" }, // the first word is taken before trimming: a leading blank leaves the name empty
        { "<b>Ana</b>", "¡Hola, <b>Ana</b>!" },
    };
    for (const auto &[name, greeting] : rows) {
        HomeHarness h;
        Account a = platformAdmin();
        a.displayName = QString::fromUtf8(name);
        auto *o = h.show(new HomeOverview(*h.container, a), QSize(420, 800));
        // Plain text keeps markup in a name from being interpreted, so the tags of the third row
        // appear as typed.
        EXPECT_EQ(o->greeting()->textFormat(), Qt::PlainText);
        EXPECT_EQ(plain(o->greeting()->shownText()), QString::fromUtf8(greeting)) << name;
    }
}

TEST(HomeOverviewPage, AnIdNoVisibleSectionHoldsIsIgnored)
{
    HomeHarness h;
    auto *o = h.show(new HomeOverview(*h.container, platformAdmin()), QSize(420, 800));
    const QString before = h.container->read(shellControllerProvider).item->id;
    // Two different cases: an existing item in a section this account doesn't have, and an id that
    // belongs to nothing. Neither may move the shell from the item it had.
    o->openItem(QStringLiteral("business.sales"));
    o->openItem(QStringLiteral("no.such"));
    EXPECT_EQ(h.container->read(shellControllerProvider).item->id, before);
    EXPECT_FALSE(o->canOpen(QStringLiteral("business.sales")));
}

// --- Desktop home ---------------------------------------------------------------------------------

struct Opened
{
    // Kept in order and with repeats, so that a comparison tells a missing click from a doubled
    // one.
    QStringList ids;
};

// Shows the desktop home by itself and records the ids it wants opened instead of opening them.
// The callback refers to opened, which must therefore stay alive for as long as the test clicks.
DesktopHome *desktop(HomeHarness &h, const Account &a, Opened &opened)
{
    return h.show(new DesktopHome(*h.container, a, [&opened](const QString &id) { opened.ids << id; }));
}

std::vector<Override> statValues()
{
    // The same moment as the harness's default start, so "today" means 2 March 2026 both here and
    // for the views.
    const QDateTime now(QDate(2026, 3, 2), QTime(9, 0));
    // The values expected later come from here: 5 pending tasks, 2 meetings today and 6 for the
    // company calendar. On a Madrid clock e1 and e4 are the two events of today. All 3 reminders
    // count as active, including the one dated three days back.
    return {
        overrideWithValue(taskSummaryProvider, TaskSummary { 9, 5, 4, 1, 2 }),
        overrideWithValue(meetingSummaryProvider, MeetingSummary { 6, 2 }),
        // In Madrid (UTC+1) 23:30 today is 22:30Z; yesterday's 23:30 and tomorrow's 00:30 are not today.
        overrideWithValue(eventsProvider, std::vector<CalendarEvent> {
            { "e1", "Cena", "", QDateTime(QDate(2026, 3, 2), QTime(22, 30), Qt::UTC) },
            { "e2", "Ayer", "", QDateTime(QDate(2026, 3, 1), QTime(23, 30)) },
            { "e3", "Mañana", "", QDateTime(QDate(2026, 3, 2), QTime(23, 30), Qt::UTC) },
            { "e4", "Hoy", "", QDateTime(QDate(2026, 3, 2), QTime(7, 0)) } }),
        overrideWithValue(remindersProvider, std::vector<Reminder> {
            { "r1", "Uno", now.addDays(-3), "none" }, { "r2", "Dos", now.addDays(5), "weekly" }, { "r3", "Tres", now, "none" } }),
    };
}

// Writes each card as label|value|caption|item id. The id stands last so that a test can cut it
// off again.
QStringList statLines(const DesktopHome *d)
{
    QStringList out;
    for (const HomeStatCard *c : d->cards())
        out << c->stat().label + QLatin1Char('|') + c->valueText() + QLatin1Char('|') + c->stat().caption
                + QLatin1Char('|') + c->stat().itemId;
    return out;
}

TEST(DesktopHomePage, StatisticsByKindOfAccount)
{
    struct Row
    {
        const char *name;
        Account account;
        QStringList stats;
    };
    const Row rows[] = {
        { "employee", employee(),
            { "Mis tareas|5|pendientes|tasks.mine", "Reuniones|2|hoy|meetings.next", "Calendario|6|eventos|meetings.calendar" } },
        { "owner", owner(),
            { "Tareas|5|pendientes|tasks.all", "Reuniones|2|hoy|meetings.next", "Calendario|6|próximas|meetings.calendar" } },
        { "manager", manager(),
            { "Tareas|5|pendientes|tasks.all", "Reuniones|2|hoy|meetings.next", "Calendario|6|próximas|meetings.calendar" } },
        { "personal", personalSpace(),
            { "Pendientes|5|tareas|tasks.all", "Eventos|2|hoy|personal.calendar", "Recordatorios|3|activos|personal.reminders" } },
    };
    for (const Row &r : rows) {
        HomeHarness h(false, statValues());
        Opened opened;
        auto *d = desktop(h, r.account, opened);
        // The cards begin with a dash, so the first card losing it marks the arrival of values.
        // The drain that follows lets the other cards catch up.
        ASSERT_TRUE(spinUntil([&] { return d->cards()[0]->valueText() != QStringLiteral("—"); })) << r.name;
        drainEvents();
        EXPECT_EQ(statLines(d), r.stats) << r.name;
        // Equal tops and equal heights of the first and last card show that all three stand in one
        // row.
        EXPECT_EQ(d->cards()[0]->y(), d->cards()[2]->y()) << r.name;
        EXPECT_EQ(d->cards()[0]->height(), d->cards()[2]->height()) << r.name;
        QTest::mouseClick(d->cards()[1], Qt::LeftButton);
        // Fields count from zero, so section 3 of "Reuniones|2|hoy|meetings.next" is
        // meetings.next, the id the middle card must open.
        EXPECT_EQ(opened.ids, QStringList { r.stats[1].section('|', 3) }) << r.name;
    }
}

TEST(DesktopHomePage, DashWhileLoading)
{
    HomeHarness h;
    // Every GET is accepted but left without an answer, which keeps the cards loading for the
    // whole test.
    h.server.on("GET", "*", FakeResponse::hanging());
    Opened opened;
    auto *d = desktop(h, owner(), opened);
    for (const HomeStatCard *c : d->cards())
        EXPECT_EQ(c->valueText(), QStringLiteral("—"));
}

TEST(DesktopHomePage, AnEmployeeWithoutAssignedWorkHasATasksCardThatOpensNothing)
{
    // An employee's cards are the same for every employee: this one stays, and a click on it opens
    // nothing, as its item is not one the account can see.
    HomeHarness h(false, statValues());
    Account a = employee();
    a.permissions.remove(QStringLiteral("work.assigned"));
    // Uses the whole overview rather than desktop(), so the check is on the item the shell really
    // shows and not on ids recorded by a callback.
    auto *o = h.show(new HomeOverview(*h.container, a), QSize(1200, 800));
    ASSERT_TRUE(o->desktopHome());
    HomeStatCard *card = o->desktopHome()->cards()[0];
    EXPECT_EQ(card->stat().label, QStringLiteral("Mis tareas"));
    const QString before = h.container->read(shellControllerProvider).item->id;
    QTest::mouseClick(card, Qt::LeftButton);
    EXPECT_EQ(h.container->read(shellControllerProvider).item->id, before);
}

TEST(DesktopHomePage, ChatBarWithoutChatShowsOneSnackBarForFourSeconds)
{
    HomeHarness h(false, statValues());
    Account a = employee();
    a.sections.remove(QStringLiteral("chat"));
    Opened opened;
    auto *d = desktop(h, a, opened);
    QTest::mouseClick(d->chatBar(), Qt::LeftButton);
    h.advance(1s);
    // The second click comes while the first message still shows. It must neither queue another
    // message nor leave the first one's time running, as the following checks establish.
    QTest::mouseClick(d->chatBar(), Qt::LeftButton);
    drainEvents();
    SnackBarHost *host = SnackBarHost::of(d);
    EXPECT_EQ(host->currentMessage(), QString::fromUtf8(DesktopHome::chatSoonText));
    EXPECT_EQ(host->waitingCount(), 0);
    EXPECT_TRUE(opened.ids.isEmpty());
    // Now 4.999 s after the first click but only 3.999 s after the second. The message is still
    // up, so its four seconds count from the second click.
    h.advance(3999ms);
    EXPECT_FALSE(host->currentMessage().isEmpty());
    // Brings the time to 5.499 s after the second click, well past the four seconds.
    h.advance(1500ms);
    EXPECT_TRUE(host->currentMessage().isEmpty());
}

TEST(DesktopHomePage, ChatBarOpensTheChatWhenVisible)
{
    HomeHarness h(false, statValues());
    Opened opened;
    auto *d = desktop(h, owner(), opened);
    EXPECT_EQ(d->chatBar()->accessibleName(), QStringLiteral("Chatea con KIVO"));
    QTest::mouseClick(d->chatBar(), Qt::LeftButton);
    EXPECT_EQ(opened.ids, QStringList { QStringLiteral("chat.main") });
}

TEST(DesktopHomePage, EachPartComesInAtItsMomentOfTheEntrance)
{
    HomeHarness h(false, statValues());
    auto *frame = new QWidget;
    auto *entrance = new DesktopEntrance(frame);
    entrance->provideFor(frame);
    // The entrance is in place and at 0 before the home is made, so that its parts start from
    // their hidden state instead of appearing finished.
    entrance->setValue(0);
    auto *l = new QVBoxLayout(frame);
    l->setContentsMargins(0, 0, 0, 0);
    auto *d = new DesktopHome(*h.container, owner(), [](const QString &) { });
    l->addWidget(d);
    h.show(frame);
    entrance->run(3200ms);
    // 2000 of 3200 ms is 0.625, a point chosen to fall inside the greeting's span and before the
    // chat bar's and the cards' spans.
    h.advance(2000ms); // 0.625 of the entrance
    const auto &stages = d->stages();
    // The order is greeting, mascot, chat bar and then the three cards; the indexes below rely on
    // it.
    ASSERT_EQ(stages.size(), 6u);
    const double v = entrance->value();
    EXPECT_NEAR(v, 0.625, 0.01);
    // The greeting is (0.625 - 0.52) / 0.20, or about 0.53, of the way through its span, so its
    // opacity must lie strictly between 0 and 1.
    EXPECT_GT(MotionEffect::lookOf(stages[0]).opacity, 0.0); // greeting: 0.52 to 0.72
    EXPECT_LT(MotionEffect::lookOf(stages[0]).opacity, 1.0);
    EXPECT_GT(MotionEffect::lookOf(stages[1]).offset.x(), 0.0); // the mascot comes from the right
    EXPECT_EQ(MotionEffect::lookOf(stages[2]).opacity, 0.0); // chat bar from 0.64
    // The first card hasn't begun to move and still sits its full 22 pixels away from its place.
    EXPECT_EQ(MotionEffect::lookOf(stages[3]).offset, QPointF(0, 22)); // card 0 from 0.72
    // 3300 ms in total is past the end at 3200, so every part must have reached its final place
    // with no shift or fade left.
    h.advance(1300ms);
    for (QWidget *s : stages)
        EXPECT_TRUE(MotionEffect::lookOf(s).isIdentity());
}

TEST(DesktopHomePage, WithoutARunningEntranceEverythingIsInPlaceAtOnce)
{
    // The first argument asks for reduced motion, and no DesktopEntrance is set up here either. No
    // time is advanced: the parts must be in place straight after showing.
    HomeHarness h(true, statValues());
    Opened opened;
    auto *d = desktop(h, owner(), opened);
    for (QWidget *s : d->stages())
        EXPECT_TRUE(MotionEffect::lookOf(s).isIdentity());
}

TEST(DesktopHomePage, CardsLiftUnderThePointer)
{
    HomeHarness h(false, statValues());
    Opened opened;
    auto *d = desktop(h, owner(), opened);
    HomeStatCard *card = d->cards()[1];
    // The enter and leave events are sent straight to the card, so the result doesn't depend on
    // where the real pointer is.
    QEnterEvent enter(QPointF(20, 20), card->mapToGlobal(QPointF(20, 20)), card->mapToGlobal(QPointF(20, 20)));
    QCoreApplication::sendEvent(card, &enter);
    // At 90 ms the lift must be under way, and at 190 ms in all it must be complete. The fall back
    // after leaving gets 200 ms.
    h.advance(90ms);
    EXPECT_GT(card->lift(), 0.0);
    EXPECT_LT(card->lift(), 1.0);
    h.advance(100ms);
    EXPECT_EQ(card->lift(), 1.0);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(card, &leave);
    h.advance(200ms);
    EXPECT_EQ(card->lift(), 0.0);
}

// --- Appearance -----------------------------------------------------------------------------------

struct AppearanceFixture
{
    // Points APPDATA at a temporary directory and writes the stored choice there, so the user's
    // own setting isn't touched. It has to be made before the HomeHarness, so that the choice is
    // on disk by the time the theme mode is read.
    explicit AppearanceFixture(const char *stored)
    {
        previous = qgetenv("APPDATA");
        qputenv("APPDATA", dir.path().toUtf8());
        QDir().mkpath(folder());
        QFile f(file());
        f.open(QIODevice::WriteOnly);
        f.write(stored);
    }
    // The old value is put back before the members go, so APPDATA no longer names the temporary
    // directory when that is deleted.
    ~AppearanceFixture() { qputenv("APPDATA", previous); }
    QString folder() const { return dir.path() + QStringLiteral("/KivoBot"); }
    QString file() const { return folder() + QStringLiteral("/appearance.txt"); }
    QByteArray stored() const
    {
        // The text "(none)" tells a file that can't be opened from one that is there but empty.
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }
    QTemporaryDir dir;
    QByteArray previous;
};

TEST(AppearancePage, StoredSystemChecksAutomatic)
{
    // The stored word ends with a line break, which must not keep it from being recognised.
    AppearanceFixture files("system\n");
    HomeHarness h;
    auto *s = h.show(new AppearanceScreen(*h.container));
    EXPECT_EQ(s->option(ThemeMode::system)->markIcon(), QStringLiteral("check_circle"));
    EXPECT_EQ(s->option(ThemeMode::system)->title(), QStringLiteral("Automático"));
    EXPECT_EQ(s->option(ThemeMode::system)->subtitle(), QStringLiteral("Según el sistema"));
    EXPECT_EQ(s->option(ThemeMode::light)->markIcon(), QStringLiteral("circle_outlined"));
    EXPECT_EQ(s->option(ThemeMode::dark)->markIcon(), QStringLiteral("circle_outlined"));
}

TEST(AppearancePage, DarkIsStoredAndDarkensTheWindowAndTheCheckedRowSavesAgain)
{
    AppearanceFixture files("light");
    HomeHarness h;
    // The root view's part: the window takes the theme of every new mode.
    Subscription theme = h.container->watch(themeModeProvider, [&h](ThemeMode m) { AppTheme::forMode(m).applyTo(h.root.get()); });
    // The starting look is applied by hand, since the subscription above is there for later
    // changes of mode.
    AppTheme::light().applyTo(h.root.get());
    auto *s = h.show(new AppearanceScreen(*h.container));
    EXPECT_EQ(AppPalette::of(s), AppPalette::light());
    QTest::mouseClick(s->option(ThemeMode::dark), Qt::LeftButton);
    // The file holds the bare word without a line break, and it is already written when the click
    // returns.
    EXPECT_EQ(files.stored(), "dark");
    EXPECT_EQ(AppPalette::of(s), AppPalette::dark());
    EXPECT_EQ(s->option(ThemeMode::dark)->markIcon(), QStringLiteral("check_circle"));
    // With the file gone, only a new save can bring it back. If a click on the row already checked
    // did nothing, stored() would answer "(none)".
    QFile::remove(files.file());
    QTest::mouseClick(s->option(ThemeMode::dark), Qt::LeftButton);
    EXPECT_EQ(files.stored(), "dark") << "the checked row saves again";
    EXPECT_EQ(h.container->read(themeModeProvider), ThemeMode::dark);
}

} // namespace
