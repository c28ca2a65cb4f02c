// The island panel over account fixtures: its tabs and first tab, the chat's people, the bodies,
// the badge, the settings menu's entries, Escape and close(), and the frame's timeline.

#include "AssistantFixture.h"
#include "FakeAssistantWindow.h"
#include "PickerLook.h"

#include "core/async/FrameDriver.h"
#include "core/motion/MotionSettings.h"
#include "core/platform/LaunchService.h"
#include "core/theme/AppPalette.h"
#include "core/theme/AppTheme.h"
#include "core/theme/IslandFrame.h"
#include "core/widgets/DateTimePickers.h"
#include "core/widgets/DialogHost.h"
#include "features/assistant/application/AssistantWindow.h"
#include "features/assistant/presentation/IslandPanel.h"
#include "features/assistant/presentation/IslandTabPill.h"
#include "features/assistant/presentation/IslandTabs.h"
#include "features/auth/presentation/SpaceMenu.h"
#include "features/companion/presentation/KivoMascot.h"
#include "features/companion/presentation/MascotActor.h"
#include "features/companion/presentation/MascotEmptyState.h"
#include "features/messages/presentation/ConversationList.h"
#include "features/messages/presentation/ThreadView.h"
#include "features/session/application/ClientKind.h"
#include "features/shell/presentation/ShellScreens.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

namespace {

// Builds an account from permissions and sections. "home" is added to the sections in every case,
// so accountWith({}, {}) still has one section, and the role stays "owner" whatever the
// experience. A test that needs an employee therefore sets the experience, not the role.
Account accountWith(QStringList permissions, QStringList sections, QString experience = QStringLiteral("business"),
    QString space = QStringLiteral("company"))
{
    Account a;
    a.id = QStringLiteral("u-1");
    a.displayName = QStringLiteral("Ana Ruiz");
    a.role = QStringLiteral("owner");
    a.firstRelease = true;
    a.experience = std::move(experience);
    a.space = std::move(space);
    a.sections = { QStringLiteral("home") };
    for (const QString &s : sections)
        a.sections.insert(s);
    for (const QString &p : permissions)
        a.permissions.insert(p);
    return a;
}

// The fixture accounts differ in as little as possible: employeeAccount is owner with another
// experience, while personal swaps the permission and the space.
const Account owner = accountWith({ "work.assigned" }, { "chat", "calendar" });
const Account employeeAccount = accountWith({ "work.assigned" }, { "chat", "calendar" }, "employee");
const Account personal = accountWith({ "personal.tools" }, { "chat", "calendar" }, "business", "personal");
const Account bareAccount = accountWith({}, {});
// Has the permission but no "chat" section, which shows that the chat tab hangs on "work.assigned"
// and not on the section of the same name.
const Account chatOnly = accountWith({ "work.assigned" }, {});

Json conversation(const char *id, const char *name, const char *role)
{
    return { { "person_id", id }, { "display_name", name }, { "last_message", "Hola" }, { "unread", 0 },
        { "role", role } };
}

// Puts a real IslandPanel in a bare 560x640 host widget, over a fake server, a fake assistant
// window and a clock that the tests move by hand. A test sets its data and the controller's tab
// first, calls open(), then steps through the timeline with at(). Clock moments count from the
// latest open().
class IslandPanelTest : public AssistantTest
{
protected:
    // Adds to the base class's overrides instead of replacing them. clientKind is read when this
    // runs, so changing it later has no effect until rebuild() makes a new container.
    std::vector<Override> overrides() override
    {
        auto o = AssistantTest::overrides();
        o.push_back(overrideWithValue(assistantWindowProvider, std::shared_ptr<AssistantWindow>(window)));
        o.push_back(overrideWithValue(clientKindProvider, clientKind));
        return o;
    }
    void SetUp() override
    {
        // Both handlers read the members when a request arrives, so a test can change
        // conversations or unread after SetUp, as long as it does so before the panel asks.
        server.on("GET", "/messages/conversations", [this](const RecordedRequest &) {
            return FakeResponse::json(200, encodeJson(conversations));
        });
        server.on("GET", "/messages/unread", [this](const RecordedRequest &) { return unread; });
        AssistantTest::SetUp();
        // The two calendar screens are replaced by plain labels, and built records the arguments
        // they were created with. That lets a test check the choice of screen without running the
        // real ones.
        ShellScreens::install<CalendarScreenArgs>([this](ProviderContainer &, const CalendarScreenArgs &a, QWidget *p) {
            built << QStringLiteral("CalendarScreen study=%1").arg(a.study);
            return new QLabel(QStringLiteral("calendar"), p);
        });
        ShellScreens::install<MeetingsScreenArgs>([this](ProviderContainer &, const MeetingsScreenArgs &a, QWidget *p) {
            // The flags come out as 0 or 1, so an agenda without an open form ends in "agenda=1
            // form=0".
            built << QStringLiteral("MeetingsScreen %1 %2 agenda=%3 form=%4")
                         .arg(wire(a.view), a.title)
                         .arg(a.agenda)
                         .arg(a.openForm);
            return new QLabel(QStringLiteral("meetings"), p);
        });
    }
    void TearDown() override
    {
        // The panel holds a reference to the container, so the widgets must go before the base
        // class tears its own state down.
        host.reset();
        AssistantTest::TearDown();
    }

    // Moves the clock to a moment counted from open(), not by an amount: at(600ms) followed by
    // at(700ms) advances the scheduler by 600 and then by 100. Moments must not go backwards
    // within one open(), since the difference would be negative.
    void at(std::chrono::milliseconds moment)
    {
        scheduler.advance(moment - elapsed);
        elapsed = moment;
    }
    // A fresh container (after the views that use it are gone).
    void rebuild()
    {
        host.reset();
        keep.reset();
        // Calling overrides() again is what brings a changed clientKind in. The new container also
        // starts without the values the old one had loaded, such as the unread count.
        container = std::make_unique<ProviderContainer>(overrides());
    }
    // Shows a new panel that fills the host, and restarts the clock's zero. Assigning host
    // destroys the previous window and its panel, so a loop can call this repeatedly without
    // cleaning up. The closed and openedFull counters are not reset here; a test that opens more
    // than once and checks them has to do that itself.
    IslandPanel *open(const Account &account)
    {
        elapsed = 0ms;
        controller(); // the host watches the controller all along
        host = std::make_unique<QWidget>();
        host->resize(560, 640);
        panel = new IslandPanel(*container, account, [this] { ++openedFull; }, [this] { ++closed; }, host.get());
        panel->setGeometry(0, 0, 560, 640);
        host->show();
        QApplication::processEvents();
        return panel;
    }
    // Delivers Escape synchronously to the widget with the focus, from where Qt passes an
    // unaccepted key up through the parents. With no focus in the application, as when no window
    // is active, the panel gets it directly.
    void escape()
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : panel.data();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }
    // Gives the pills in their order with a star on the selected one, such as "Chat*",
    // "Asistente", "Calendario", so one comparison covers the tabs, the order and the selection.
    QStringList pillLabels() const
    {
        QStringList labels;
        for (IslandTabPill *p : panel->pills())
            labels << p->label() + (p->isSelected() ? QStringLiteral("*") : QString());
        return labels;
    }
    // Returns null when the account has no such tab, so callers may dereference the result only
    // for accounts that do.
    IslandTabPill *pill(IslandTab tab) const
    {
        for (IslandTabPill *p : panel->pills())
            if (p->tab() == tab)
                return p;
        return nullptr;
    }
    // Looks the list up on each call, because the body is replaced when a thread opens or closes.
    // It is null while no list exists in the panel, hence the null checks in the waiting loops.
    ConversationList *list() const { return panel->findChild<ConversationList *>(); }
    // Finds an entry by its object name, so it does not depend on the visible text. Returns null
    // when there is none.
    QAction *entry(QMenu *menu, const char *name) const
    {
        for (QAction *a : menu->actions())
            if (a->objectName() == QLatin1String(name))
                return a;
        return nullptr;
    }

    ScopedShellScreens screens;
    // Shared with the container through the override, so that a test can read the calls the panel
    // made on it.
    std::shared_ptr<FakeAssistantWindow> window = std::make_shared<FakeAssistantWindow>();
    QString clientKind = QStringLiteral("desktop");
    // One person for each role that matters to the filter: an owner, a manager, an employee and
    // one with an empty role. An employee account sees the first two, the others see all four.
    Json conversations = Json::array({ conversation("u-ana", "Ana", "owner"), conversation("u-bea", "Bea", "manager"),
        conversation("u-cai", "Caí", "employee"), conversation("u-dan", "Dan", "") });
    FakeResponse unread = FakeResponse::json(200, R"({"unread": 3})");
    QStringList built;
    std::unique_ptr<QWidget> host;
    // Clears itself when the panel is destroyed, whether by the host or by a test that deletes the
    // panel directly.
    QPointer<IslandPanel> panel;
    int openedFull = 0;
    int closed = 0;
    std::chrono::milliseconds elapsed { 0 };
};

TEST(IslandTabsTest, TabsFollowThePermissionAndTheSections)
{
    struct Case
    {
        Account account;
        std::vector<IslandTab> tabs;
    };
    // The cases take the rules apart. personal has the "chat" section but no "work.assigned", so
    // it gets the assistant and no chat; chatOnly is the reverse. The calendar needs only its own
    // section, as the account without permissions shows.
    const Case cases[] = {
        { owner, { IslandTab::chat, IslandTab::assistant, IslandTab::calendar } },
        { personal, { IslandTab::assistant, IslandTab::calendar } },
        { chatOnly, { IslandTab::chat } },
        { accountWith({}, { "calendar" }), { IslandTab::calendar } },
        { bareAccount, {} },
    };
    for (const Case &c : cases)
        EXPECT_EQ(islandTabsFor(c.account), c.tabs);
}

TEST(IslandTabsTest, TheStartingTabIsTheLastOneWhenTheAccountHasIt)
{
    using T = IslandTab;
    const std::vector<T> all { T::chat, T::assistant, T::calendar };
    const std::vector<T> noCalendar { T::chat, T::assistant };
    struct Case
    {
        AssistantTab last;
        std::vector<T> tabs;
        // Empty when the account has no tabs at all, since there is then nothing to start on.
        std::optional<T> first;
    };
    // Messages leads to the chat, meetings and notifications to the calendar. When the account
    // lacks that tab, the first one it has is taken: messages over assistant and calendar starts
    // on the assistant, and meetings without a calendar starts on the chat.
    const Case cases[] = {
        { AssistantTab::messages, all, T::chat },
        { AssistantTab::messages, { T::assistant, T::calendar }, T::assistant },
        { AssistantTab::tasks, all, T::chat },
        { AssistantTab::tasks, { T::calendar }, T::calendar },
        { AssistantTab::meetings, all, T::calendar },
        { AssistantTab::meetings, noCalendar, T::chat },
        { AssistantTab::notifications, all, T::calendar },
        { AssistantTab::messages, {}, std::nullopt },
    };
    for (const Case &c : cases)
        EXPECT_EQ(islandStartingTab(c.last, c.tabs), c.first);
}

TEST_F(IslandPanelTest, OpensOnTheTabTheAssistantLastShowed)
{
    struct Case
    {
        AssistantTab last;
        Account account;
        QStringList pills;
        const char *body;
    };
    // The third case has the fallback in it: the assistant last showed meetings, but chatOnly has
    // no calendar, so the panel opens on the chat.
    const Case cases[] = {
        { AssistantTab::messages, owner, { "Chat*", "Asistente", "Calendario" }, "chat" },
        { AssistantTab::tasks, personal, { "Asistente*", "Calendario" }, "assistant" },
        { AssistantTab::meetings, chatOnly, { "Chat*" }, "chat" },
        { AssistantTab::notifications, owner, { "Chat", "Asistente", "Calendario*" }, "calendar" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.last));
        // The tab has to be chosen before open(), because the panel takes its starting tab from
        // the controller when it is opened.
        controller()->selectTab(c.last);
        open(c.account);
        EXPECT_EQ(pillLabels(), c.pills);
        EXPECT_EQ(panel->bodyKey(), QLatin1String(c.body));
    }
}

TEST_F(IslandPanelTest, AnAccountWithoutTabsGetsOnlyTheWayIntoTheFullWindow)
{
    open(bareAccount);
    EXPECT_TRUE(panel->pills().isEmpty());
    EXPECT_EQ(panel->bodyKey(), QStringLiteral("none"));
    auto *body = panel->findChild<QAbstractButton *>(QStringLiteral("islandOpenFullBody"));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->text(), QStringLiteral("Abrir KIVO completo"));
    auto *header = panel->findChild<QAbstractButton *>(QStringLiteral("islandPanelOpenFull"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->text(), QStringLiteral("KIVO completo"));
    ASSERT_NE(panel->findChild<QAbstractButton *>(QStringLiteral("islandPanelSettings")), nullptr);
    // Both ways in open the full window, once.
    body->click();
    header->click();
    // Two clicks, one call: the second button must not open the full window again after the first
    // has done so.
    EXPECT_EQ(openedFull, 1);
    // Without a chat tab the count is not asked for.
    QApplication::processEvents();
    for (const RecordedRequest &r : server.requests())
        EXPECT_NE(r.path(), "/messages/unread");
}

TEST_F(IslandPanelTest, AnEmployeeSeesOnlyOwnersAndManagersInTheChat)
{
    struct Case
    {
        Account account;
        int rows;
    };
    // The last account has no sections beyond "home" and still gets the filtered list, so the
    // filter follows the experience and not the sections.
    const Case cases[] = { { employeeAccount, 2 }, { owner, 4 }, { accountWith({ "work.assigned" }, {}, "employee", "company"), 2 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.account.experience.toStdString());
        controller()->selectTab(AssistantTab::messages);
        open(c.account);
        ASSERT_NE(list(), nullptr);
        // The conversations arrive asynchronously, so the model is empty at first and the count
        // means something only after the wait.
        ASSERT_TRUE(spinUntil([&] { return list()->model()->rowCount() > 0; }));
        EXPECT_EQ(list()->model()->rowCount(), c.rows);
        // The filter keeps the server's order, so Ana comes before Bea.
        if (c.rows == 2) {
            EXPECT_EQ(list()->model()->at(0).personId, QStringLiteral("u-ana"));
            EXPECT_EQ(list()->model()->at(1).personId, QStringLiteral("u-bea"));
        }
    }
}

TEST_F(IslandPanelTest, TheChatPillWithAThreadOpenReturnsToTheList)
{
    controller()->selectTab(AssistantTab::messages);
    open(owner);
    // Past the opening animation, so the click lands on a list that is in its final place.
    at(600ms);
    ASSERT_TRUE(spinUntil([&] { return list() && list()->model()->rowCount() == 4; }));
    QListView *view = list()->view();
    // Rows count from zero, so row 1 is Bea. The click goes to the viewport because that is the
    // widget that receives a list view's mouse events.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, list()->rowRect(1).center());
    EXPECT_EQ(panel->bodyKey(), QStringLiteral("chat/u-bea"));
    auto *thread = panel->findChild<ThreadView *>();
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->conversation().personId, QStringLiteral("u-bea"));
    ASSERT_NE(thread->backButton(), nullptr);
    // The chat tab is already selected here; clicking its pill again is what leaves the thread.
    pill(IslandTab::chat)->click();
    EXPECT_EQ(panel->bodyKey(), QStringLiteral("chat"));
    // "Volver" does the same.
    ASSERT_TRUE(spinUntil([&] { return list() && list()->model()->rowCount() == 4; }));
    QTest::mouseClick(list()->view()->viewport(), Qt::LeftButton, {}, list()->rowRect(0).center());
    EXPECT_EQ(panel->bodyKey(), QStringLiteral("chat/u-ana"));
    panel->findChild<ThreadView *>()->backButton()->click();
    EXPECT_EQ(panel->bodyKey(), QStringLiteral("chat"));
}

TEST_F(IslandPanelTest, TheCalendarTabIsThePersonalCalendarOrTheAgenda)
{
    struct Case
    {
        Account account;
        const char *built;
    };
    // The two accounts share the calendar tab and differ in what fills it: the personal space gets
    // the calendar, the company one the meetings screen in its agenda form.
    const Case cases[] = {
        { personal, "CalendarScreen study=0" },
        { owner, "MeetingsScreen upcoming Agenda agenda=1 form=0" },
    };
    for (const Case &c : cases) {
        // The fixture outlives the loop's rounds, so the record is emptied first. Comparing the
        // whole list then also proves that a single screen was built.
        built.clear();
        controller()->selectTab(AssistantTab::meetings);
        open(c.account);
        EXPECT_EQ(panel->bodyKey(), QStringLiteral("calendar"));
        EXPECT_EQ(built, QStringList { QLatin1String(c.built) });
    }
}

TEST_F(IslandPanelTest, TheAssistantTabSaysItIsComingSoon)
{
    controller()->selectTab(AssistantTab::tasks);
    open(personal);
    EXPECT_EQ(panel->bodyKey(), QStringLiteral("assistant"));
    QStringList texts;
    // Searches the body alone, so a label in the panel's header cannot satisfy the checks.
    for (QLabel *l : panel->body()->findChildren<QLabel *>())
        texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Próximamente")));
    EXPECT_TRUE(texts.contains(QStringLiteral("El asistente de KIVO llegará pronto al escritorio.")));
}

TEST_F(IslandPanelTest, TheChatPillCarriesTheUnreadCountOnlyAboveZero)
{
    struct Case
    {
        FakeResponse answer;
        qint64 badge;
    };
    // A failed request has to look like a count of zero, without a badge, and must not leave an
    // old number showing.
    const Case cases[] = {
        { FakeResponse::json(200, R"({"unread": 3})"), 3 },
        { FakeResponse::json(200, R"({"unread": 0})"), 0 },
        { FakeResponse::error(500, "server_error", "Fallo"), 0 },
    };
    for (const Case &c : cases) {
        unread = c.answer;
        // A fresh container makes the panel ask for the count again; otherwise the value loaded in
        // the previous round could be shown.
        rebuild();
        // Without this the wait below would be satisfied by a request from the round before.
        server.clearRequests();
        open(owner);
        // The badge is zero before the answer too, so the two zero cases would pass without
        // proving anything unless the request is known to have been made.
        ASSERT_TRUE(spinUntil([&] {
            for (const RecordedRequest &r : server.requests())
                if (r.path() == "/messages/unread")
                    return true;
            return false;
        }));
        drainEvents();
        // The result of the wait is ignored on purpose: if the badge never gets there, the next
        // check fails and prints the actual number.
        spinUntil([&] { return pill(IslandTab::chat)->badge() == c.badge; }, 2000);
        EXPECT_EQ(pill(IslandTab::chat)->badge(), c.badge);
        EXPECT_EQ(pill(IslandTab::calendar)->badge(), 0);
        host.reset();
    }
}

TEST_F(IslandPanelTest, ACountAlreadyLoadedShowsAtOnce)
{
    unread = FakeResponse::json(200, R"({"unread": 7})");
    // The subscription keeps the loaded count in use until the panel opens; the callback itself
    // has nothing to do.
    auto keepCount = container->watch(unreadMessagesProvider, [](const AsyncValue<qint64> &) { });
    ASSERT_TRUE(spinUntil([&] { return container->read(unreadMessagesProvider).hasValue(); }));
    // No waiting follows open(): the pill has to take the value that is already there.
    open(owner);
    EXPECT_EQ(pill(IslandTab::chat)->badge(), 7);
}

TEST_F(IslandPanelTest, EscapeTwiceOrEscapeThenCloseCallsOnCloseOnce)
{
    for (bool thenClose : { false, true }) {
        SCOPED_TRACE(thenClose);
        closed = 0;
        open(owner);
        at(600ms);
        // Asks the window for its focus widget and not the application, so it holds even if the
        // window is not the active one.
        EXPECT_EQ(host->focusWidget(), panel.data());
        escape();
        EXPECT_TRUE(panel->isClosing());
        // The second request comes 100 ms into a close that takes 260 ms. It must neither restart
        // it nor queue another: the callback is due at 860 ms, not at 960.
        at(700ms);
        if (thenClose)
            panel->close();
        else
            escape();
        // One millisecond before the end nothing has been called; at 860 ms it has, and by 3000 ms
        // there is still just the one call.
        at(600ms + 259ms);
        EXPECT_EQ(closed, 0);
        at(600ms + 260ms);
        EXPECT_EQ(closed, 1);
        at(3000ms);
        EXPECT_EQ(closed, 1);
    }
}

// Escape closes the panel from the chat tab's thread too, also once the view that held the focus
// has gone: the row that opened the thread, or "Volver" that closed it.
TEST_F(IslandPanelTest, EscapeClosesThePanelWhileAThreadIsOpenOrAfterIt)
{
    enum class Then { nothing, typeInTheComposer, goBack };
    for (Then then : { Then::nothing, Then::typeInTheComposer, Then::goBack }) {
        SCOPED_TRACE(int(then));
        closed = 0;
        controller()->selectTab(AssistantTab::messages);
        open(owner);
        at(600ms);
        ASSERT_TRUE(spinUntil([&] { return list() && list()->model()->rowCount() == 4; }));
        QTest::mouseClick(list()->view()->viewport(), Qt::LeftButton, {}, list()->rowRect(1).center());
        ASSERT_EQ(panel->bodyKey(), QStringLiteral("chat/u-bea"));
        auto *thread = panel->findChild<ThreadView *>();
        ASSERT_NE(thread, nullptr);
        // Typing first puts the focus and some text in the composer, so Escape has to get past a
        // text field before it reaches the panel.
        if (then == Then::typeInTheComposer) {
            thread->field()->setFocus();
            QTest::keyClicks(thread->field(), QStringLiteral("Hola"));
        } else if (then == Then::goBack) {
            // Gives the change to the thread time to finish before "Volver" is clicked.
            at(900ms);
            QTest::mouseClick(thread->backButton(), Qt::LeftButton);
            ASSERT_EQ(panel->bodyKey(), QStringLiteral("chat"));
        }
        // The cross-fade is over: the view it replaced is gone.
        at(1200ms);
        // Into the window, as from the keyboard: it goes to whatever holds the focus there.
        QTest::keyClick(host->windowHandle(), Qt::Key_Escape);
        EXPECT_TRUE(panel->isClosing());
        at(1200ms + 260ms);
        EXPECT_EQ(closed, 1);
    }
}

// A dialog of a view inside the panel (a meeting's detail) opens inside the frame, dark and under a
// scrim that leaves the window around the frame clear; one of the window opens over the window.
TEST_F(IslandPanelTest, ADialogFromInsideThePanelOpensInsideTheFrameInItsDarkTheme)
{
    open(owner);
    at(600ms);
    QApplication::processEvents();
    ASSERT_TRUE(panel->isAtRest());
    // Taken at rest and without a dialog, as the reference for the pixel comparisons further down.
    const QImage before = host->grab().toImage();
    const QRectF frame = panel->frameRect();

    // Shared by the test and the coroutine that shows the dialog. The guarded pointer tells
    // whether the dialog still exists, and finished turns true once the awaited show() has
    // returned.
    struct Opened
    {
        QPointer<QWidget> dialog;
        bool finished = false;
    };
    auto show = [this](QWidget *from, bool dismissible) {
        auto opened = std::make_shared<Opened>();
        // A fixed size hint makes the dialog small enough to fit inside the frame, and its line
        // edit gives it something to take the focus.
        struct Box : QWidget
        {
            QSize sizeHint() const override { return { 320, 220 }; }
        };
        auto *dialog = new Box;
        (new QVBoxLayout(dialog))->addWidget(new QLineEdit(dialog));
        opened->dialog = dialog;
        launch([from, dialog, dismissible, opened]() -> QCoro::Task<> {
            (void)co_await DialogHost::of(from)->show(dialog, DialogOptions { dismissible });
            opened->finished = true;
        });
        return opened;
    };

    QWidget *inside = panel->body();
    const auto detail = show(inside, true);
    at(800ms);
    QApplication::processEvents();
    ASSERT_TRUE(detail->dialog);
    DialogHost *scoped = DialogHost::of(inside);
    EXPECT_EQ(scoped->topDialog(), detail->dialog.data());
    EXPECT_TRUE(panel->isAncestorOf(scoped));
    EXPECT_EQ(DialogHost::of(host.get())->topDialog(), nullptr) << "the window's host stays empty";
    EXPECT_EQ(AppPalette::of(detail->dialog).surface, AppPalette::dark().surface);
    EXPECT_EQ(AppPalette::of(detail->dialog).text, AppPalette::dark().text);
    // Mapped into the panel's coordinates, the ones frameRect() uses, so the two can be compared.
    const QRectF placed(detail->dialog->mapTo(panel, QPoint(0, 0)), QSizeF(detail->dialog->size()));
    EXPECT_TRUE(IslandFrame::shape(frame, 30).contains(placed))
        << "inside the rounded frame: " << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
    EXPECT_TRUE(detail->dialog->isAncestorOf(QApplication::focusWidget())) << "the first field has the focus";

    const QImage over = host->grab().toImage();
    // The frame runs from 8 to 552 across and from 8 to 632 down. Three of the points lie in the
    // margin around it; (10,10) is within that rectangle but in the corner that the rounding cuts
    // off, so a square scrim would fail there.
    for (QPoint clear : { QPoint(3, 3), QPoint(10, 10), QPoint(556, 636), QPoint(280, 3) })
        EXPECT_EQ(over.pixel(clear), before.pixel(clear)) << "no scrim outside the frame at " << clear.x() << "," << clear.y();
    // Well inside the frame, 32 pixels from its left edge, so here the scrim must show.
    const QPoint dimmed(40, 320);
    EXPECT_NE(over.pixel(dimmed), before.pixel(dimmed)) << "the scrim covers the frame";

    // Escape closes the dialog alone; the panel stays open.
    escape();
    at(1000ms);
    QApplication::processEvents();
    EXPECT_FALSE(panel->isClosing());
    EXPECT_EQ(scoped->topDialog(), nullptr);
    // The dialog leaves the host before the coroutine is known to have resumed, hence the wait.
    EXPECT_TRUE(spinUntil([&] { return detail->finished; }));
    EXPECT_EQ(QApplication::focusWidget(), panel.data()) << "the focus comes back to the panel";

    // Escape over a form that cannot be dismissed neither closes it nor the panel under it.
    const auto form = show(inside, false);
    at(1200ms);
    QApplication::processEvents();
    escape();
    at(1600ms);
    QApplication::processEvents();
    EXPECT_FALSE(panel->isClosing());
    EXPECT_EQ(scoped->topDialog(), form->dialog.data());
    EXPECT_EQ(closed, 0);
    // Escape does not end this form, so it is closed in code to leave the host empty for the next
    // step.
    DialogHost::done(form->dialog);
    at(1800ms);

    // A widget of the window beside the panel still gets the window's host.
    auto *beside = new QWidget(host.get());
    const auto other = show(beside, true);
    at(2000ms);
    QApplication::processEvents();
    EXPECT_EQ(DialogHost::of(beside), DialogHost::of(host.get()));
    EXPECT_EQ(DialogHost::of(host.get())->topDialog(), other->dialog.data());
    // The window's host covers the whole window, whereas the panel's own keeps to the frame.
    EXPECT_EQ(DialogHost::of(host.get())->geometry(), host->rect());
}

// A form's date picker opens inside the frame in the frame's dark colours whatever the app's theme:
// in the light one its month bar once stayed a white block with the month and the arrows white on it.
TEST_F(IslandPanelTest, ADatePickerInsideTheFrameIsReadableInTheFramesColoursInEitherAppTheme)
{
    for (const AppTheme *app : { &AppTheme::light(), &AppTheme::dark() }) {
        SCOPED_TRACE(app->isDark() ? "dark app" : "light app");
        open(owner);
        // Applied after open(), since each round has a new host. The light round is the telling
        // one: there the window's palette and the frame's differ, so a picker that took the
        // window's would show it.
        app->applyTo(host.get());
        at(600ms);
        QApplication::processEvents();
        QPointer<QWidget> inside = panel->body();
        launch([inside]() -> QCoro::Task<> {
            (void)co_await pickDate(inside, QDate(2026, 12, 2), QDate(2025, 1, 1), QDate(2031, 1, 1));
        });
        at(900ms);
        QApplication::processEvents();
        auto *picker = qobject_cast<DatePickerDialog *>(DialogHost::of(inside)->topDialog());
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(AppPalette::of(picker), AppPalette::of(inside)) << "the frame's palette, not the window's";
        expectPickerReadableIn(picker, AppPalette::of(inside));
        // Ends the picker and lets its closing run out before the next round destroys this window.
        DialogHost::done(picker);
        at(1200ms);
        QApplication::processEvents();
    }
}

TEST_F(IslandPanelTest, RemovedWhileClosingItCallsNothing)
{
    open(owner);
    at(600ms);
    panel->close();
    at(700ms);
    // Deleted 100 ms into the closing, when the callback is still 160 ms away. The destroyed panel
    // must not call it later, and deleting a child widget directly is fine because it takes itself
    // out of its parent.
    delete panel.data();
    at(2000ms);
    EXPECT_EQ(closed, 0);
}

TEST_F(IslandPanelTest, TheFrameGrowsWithoutOvershootAndShrinksBack)
{
    open(owner);
    double widest = 0;
    // Samples the opening every 16 ms, with both ends included, so a passing overshoot is caught
    // and not only the final size.
    for (int ms = 0; ms <= 480; ms += 16) {
        at(std::chrono::milliseconds(ms));
        widest = std::max(widest, panel->frameRect().width());
        // The bottom right corner stays put, 8 pixels in from the 560x640 window, at 552 and 632.
        // The frame therefore grows up and to the left.
        EXPECT_NEAR(panel->frameRect().right(), 552, 0.01);
        EXPECT_NEAR(panel->frameRect().bottom(), 632, 0.01);
    }
    // The full width is 552 - 8 = 544. Any overshoot on a sampled step would have left a larger
    // value here.
    EXPECT_EQ(widest, 544);
    at(480ms);
    EXPECT_EQ(panel->frameRect().size(), QSizeF(544, 624));
    EXPECT_TRUE(panel->isAtRest());
    EXPECT_NEAR(panel->frameOpacity(), 1, 1e-9);
    panel->close();
    // Halfway through the 260 ms the content has already faded out, ahead of the frame around it.
    at(480ms + 130ms);
    EXPECT_NEAR(panel->contentOpacity(), 0, 0.02);
    at(480ms + 260ms);
    EXPECT_EQ(closed, 1);
}

TEST_F(IslandPanelTest, UnderReducedMotionTheFrameKeepsItsSize)
{
    // Set before open(), so that the opening itself runs under reduced motion.
    ScopedMotionSettings reduced(true);
    open(owner);
    for (int ms : { 0, 100, 480 }) {
        at(std::chrono::milliseconds(ms));
        EXPECT_EQ(panel->frameRect().size(), QSizeF(544, 624));
    }
    panel->close();
    at(480ms + 130ms);
    EXPECT_EQ(panel->frameRect().size(), QSizeF(544, 624));
    // With the size fixed, the closing shows as a fade: 130 of 260 ms leaves about half the
    // opacity, and the tolerance allows for the curve.
    EXPECT_NEAR(panel->frameOpacity(), 0.5, 0.07);
    at(480ms + 260ms);
    EXPECT_EQ(closed, 1);
}

TEST_F(IslandPanelTest, EachSettingsEntryDoesWhatItSays)
{
    launchEntry->enabled = true;
    open(owner);
    at(600ms);
    // Opening the menu has to read the system's setting again, since it can change outside KIVO.
    // The check below asks for more reads, not for an exact number.
    const int readsBefore = launchEntry->reads;
    panel->openSettingsMenu();
    QMenu *menu = panel->openMenu();
    ASSERT_NE(menu, nullptr);
    // A popup of the panel's: no loss of focus for the window.
    EXPECT_TRUE(menu->windowFlags() & Qt::Popup);
    EXPECT_EQ(menu->parentWidget(), panel.data());
    EXPECT_GT(launchEntry->reads, readsBefore);
    QStringList texts;
    // A separator becomes a dash, so the comparison also fixes where the menu is divided.
    for (QAction *a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("—") : a->text());
    EXPECT_EQ(texts, (QStringList { "Sonidos", "No molestar", "Iniciar con el sistema", "—", spaceMenuLabel(owner),
                         "Cerrar sesión", "Cerrar KIVO" }));
    EXPECT_TRUE(entry(menu, "islandMenuSounds")->isChecked());
    EXPECT_FALSE(entry(menu, "islandMenuMute")->isChecked());
    EXPECT_TRUE(entry(menu, "islandMenuLaunch")->isChecked());

    // trigger() runs the action without a click, so the popup stays open and its ticks can be
    // checked after the change.
    entry(menu, "islandMenuSounds")->trigger();
    EXPECT_FALSE(state().soundsEnabled);
    entry(menu, "islandMenuMute")->trigger();
    EXPECT_TRUE(state().muted);
    // The open menu follows the state.
    EXPECT_FALSE(entry(menu, "islandMenuSounds")->isChecked());
    EXPECT_TRUE(entry(menu, "islandMenuMute")->isChecked());
    // Counted from here, so that exactly one write belongs to this entry.
    const int writes = launchEntry->writes;
    entry(menu, "islandMenuLaunch")->trigger();
    EXPECT_EQ(launchEntry->writes, writes + 1);
    EXPECT_FALSE(launchEntry->enabled);
    EXPECT_FALSE(panel->isClosing());

    // The window is a fake that records the call, which is why the test can go on after quitting.
    entry(menu, "islandMenuQuit")->trigger();
    EXPECT_TRUE(window->calls.contains(QStringLiteral("quit")));

    // Comes last because it ends the session that the other entries work with. Signing out is
    // asynchronous, so the test waits for the token to go before it looks at the state.
    entry(menu, "islandMenuSignOut")->trigger();
    ASSERT_TRUE(spinUntil([&] { return !tokens->token().has_value(); }));
    EXPECT_TRUE(std::holds_alternative<SignedOut>(container->read(authControllerProvider)));
}

// Every check entry shows its box, ticked or not, and the menu is cut to its rounded corners (no
// square corner shows where no compositor blends them).
TEST_F(IslandPanelTest, TheSettingsMenusCheckEntriesShowABoxAndItsCornersAreRound)
{
    // Leaves one ticked entry, the sounds, and two without a tick, so both looks of the box are
    // covered.
    launchEntry->enabled = false;
    open(owner);
    at(600ms);
    panel->openSettingsMenu();
    QMenu *menu = panel->openMenu();
    ASSERT_NE(menu, nullptr);
    QApplication::processEvents();
    auto marks = [&](const char *name) { return checkBoxMarks(menu, entry(menu, name), entry(menu, "islandMenuSounds")); };
    ASSERT_TRUE(entry(menu, "islandMenuSounds")->isChecked());
    ASSERT_FALSE(entry(menu, "islandMenuMute")->isChecked());
    ASSERT_FALSE(entry(menu, "islandMenuLaunch")->isChecked());
    EXPECT_EQ(marks("islandMenuSignOut"), 0) << "a plain entry has no box";
    // An unticked entry has to pass the same threshold as the ticked one, so a tick drawn without
    // a box is not enough.
    for (const char *check : { "islandMenuSounds", "islandMenuMute", "islandMenuLaunch" })
        EXPECT_GT(marks(check), 60) << check;

    const QRegion cut = menu->mask();
    // An empty region means that no mask is set, and it contains no point, so the corner checks
    // below would pass for a square menu.
    ASSERT_FALSE(cut.isEmpty());
    const QRect r = menu->rect();
    for (QPoint corner : { r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight() })
        EXPECT_FALSE(cut.contains(corner)) << corner.x() << "," << corner.y();
    // The centre and two edge midpoints must survive, so a mask that trims more than the corners
    // fails.
    for (QPoint inside : { r.center(), QPoint(r.center().x(), 0), QPoint(0, r.center().y()) })
        EXPECT_TRUE(cut.contains(inside)) << inside.x() << "," << inside.y();
}

TEST_F(IslandPanelTest, TheStartAtLoginEntryIsOfferedWhateverTheClientKind)
{
    clientKind = QStringLiteral("web");
    // The client kind enters with the container's overrides, so the container has to be made again
    // after the change.
    rebuild();
    open(owner);
    panel->openSettingsMenu();
    ASSERT_NE(panel->openMenu(), nullptr);
    EXPECT_NE(entry(panel->openMenu(), "islandMenuLaunch"), nullptr);
}

TEST_F(IslandPanelTest, APanelShownAgainStartsAfreshFromTheAssistantsTab)
{
    controller()->selectTab(AssistantTab::messages);
    open(owner);
    pill(IslandTab::calendar)->click();
    EXPECT_EQ(panel->bodyKey(), QStringLiteral("calendar"));
    // Choosing a pill stays within the panel and is not written to the assistant's state. That is
    // why the next panel starts on the chat again.
    EXPECT_EQ(state().tab, AssistantTab::messages);
    open(owner);
    EXPECT_EQ(pillLabels(), (QStringList { "Chat*", "Asistente", "Calendario" }));
    EXPECT_EQ(panel->bodyKey(), QStringLiteral("chat"));
}

TEST_F(IslandPanelTest, AtRestThePanelPaintsNothing)
{
    controller()->selectTab(AssistantTab::tasks);
    open(personal);
    at(600ms);
    QApplication::processEvents();
    ASSERT_TRUE(panel->isAtRest());
    // Counted only once the opening is over, so the repaints of the animation do not matter.
    const int painted = panel->paintCount();
    // Covers five seconds in steps of 250 ms. Events are processed at every step, because a
    // requested repaint would otherwise stay queued and go uncounted.
    for (int ms = 700; ms <= 5700; ms += 250) {
        at(std::chrono::milliseconds(ms));
        QApplication::processEvents();
    }
    EXPECT_EQ(panel->paintCount(), painted);
}

} // namespace

TEST_F(IslandPanelTest, AtRestAnEmptyChatPaintsOnlyItsMascot)
{
    // Emptied before open(), since the handler sends whatever is here when the panel asks.
    conversations = Json::array();
    controller()->selectTab(AssistantTab::messages);
    open(owner);
    // Small steps with events between them let the empty answer arrive and both the frame and the
    // empty view settle before the counting starts.
    for (int ms = 50; ms <= 800; ms += 50) {
        at(std::chrono::milliseconds(ms));
        QApplication::processEvents();
    }
    ASSERT_TRUE(panel->isAtRest());
    ASSERT_NE(list(), nullptr);
    ASSERT_NE(list()->emptyState(), nullptr);
    ASSERT_TRUE(list()->emptyState()->isVisible());
    KivoMascot *mascot = list()->emptyState()->actor()->mascot();
    const int painted = panel->paintCount();
    const int mascotPainted = mascot->paintCount();
    // The two counters are read over the same five seconds: the mascot's must rise while the
    // panel's stands still, so the animation does not drag the panel into repainting.
    for (int ms = 850; ms <= 5850; ms += 50) {
        at(std::chrono::milliseconds(ms));
        QApplication::processEvents();
    }
    EXPECT_GT(mascot->paintCount(), mascotPainted) << "the mascot floats";
    EXPECT_EQ(panel->paintCount(), painted) << "and the panel under it stays as it is";
    // Its box cannot be told from the frame around it.
    const QWidget *box = list()->emptyState()->actor()->findChild<QWidget *>(QStringLiteral("islandMascotBackdrop"));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible());
    const QImage shot = host->grab().toImage();
    // One pixel inside the box's corner; the pixel compared with it lies 6 up and 6 to the left,
    // and so 5 outside the box on both axes.
    const QPoint corner = box->mapTo(host.get(), QPoint(1, 1));
    EXPECT_EQ(shot.pixel(corner), shot.pixel(corner - QPoint(6, 6)));
    // Closing, it is see-through again: the fading picture must not show a box.
    panel->close();
    // Only 50 ms into the closing, so the panel and the box still exist and the box can be asked
    // whether it is visible.
    at(5900ms);
    QApplication::processEvents();
    EXPECT_FALSE(box->isVisible());
}
