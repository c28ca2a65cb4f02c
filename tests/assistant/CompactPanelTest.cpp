/*
 * Drives a compact assistant panel inside a plain window and checks what it shows, what it sends
 * and which sounds it asks for. The panel talks through a real API client to a scripted server,
 * whose answers sit in fixture fields that are read at the moment of each request, so a test can
 * change them between two steps. The usual path is to set the answers, open the panel, click or
 * change the assistant's state, then spin the event loop until the result is visible. Cheers and
 * fades run on a scheduler that the tests advance by hand, while network answers need real
 * spinning.
 */
#include "AssistantFixture.h"
#include "FakeAssistantWindow.h"
#include "PickerLook.h"

#include "core/motion/MotionSettings.h"
#include "core/platform/LaunchService.h"
#include "core/theme/AppTheme.h"
#include "core/widgets/DateTimePickers.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/ProgressIndicators.h"
#include "core/widgets/SnackBarHost.h"
#include "features/assistant/application/AssistantWindow.h"
#include "features/assistant/presentation/CompactPanel.h"
#include "features/assistant/presentation/CompactPanelDialogs.h"
#include "features/assistant/presentation/CompactPanelParts.h"
#include "features/companion/presentation/KivoMascot.h"
#include "features/meetings/application/MeetingsController.h"
#include "features/messages/application/ThreadController.h"
#include "features/messages/presentation/ConversationList.h"
#include "features/messages/presentation/ThreadView.h"
#include "features/session/application/ClientKind.h"
#include "features/tasks/application/TasksController.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest/QTest>

#include <string>

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

namespace {

// The defaults describe an open task that the user may complete and that has no due date. `due` is
// a Json value so that it can be null or a date string.
Json taskJson(const std::string &id, const std::string &title, const std::string &status = "pending",
    bool canChange = true, Json due = nullptr, const std::string &priority = "medium")
{
    return { { "id", id }, { "title", title }, { "description", "" }, { "priority", priority },
        { "status", status }, { "due_at", due }, { "assignees", Json::array() }, { "can_edit", false },
        { "can_change_status", canChange } };
}

// `id` also goes into the location, so two meetings differ there too. `startsAt` is passed on as
// written; the tests use local times without an offset.
Json meetingJson(const std::string &id, const std::string &title, const std::string &startsAt)
{
    return { { "id", id }, { "title", title }, { "description", "" }, { "starts_at", startsAt },
        { "ends_at", nullptr }, { "modality", "virtual" }, { "location", "https://meet.example.com/" + id },
        { "status", "scheduled" }, { "reminder_minutes", 15 },
        { "organizer", { { "id", "u-ana" }, { "display_name", "Ana Pérez" } } },
        { "participants", Json::array() }, { "my_response", nullptr }, { "can_edit", false } };
}

// The completed task stands second on purpose: leaving it out gives t1, t3, t4, so index 1 becomes
// t3. Cutting the list at three would give t1, t2, t3 instead. "in_progress" counts as open.
Json threeOpenOneDone()
{
    return Json::array({ taskJson("t1", "Revisar facturas"), taskJson("t2", "Limpiar el horno", "completed"),
        taskJson("t3", "Pedido del colegio", "in_progress"), taskJson("t4", "Inventario de envases") });
}

// `company` can be a name, nullopt or an empty string, and the greeting test uses all three.
Account employee(std::optional<QString> company = QStringLiteral("Panadería Sol"))
{
    Account a;
    a.id = QStringLiteral("u-bruno");
    a.displayName = QStringLiteral("Bruno Díaz");
    a.role = QStringLiteral("employee");
    a.companyName = std::move(company);
    a.permissions = { QStringLiteral("work.assigned") };
    return a;
}

// A token store whose reads can be made to fail with something that is not an ApiFailure.
class BreakingTokenStore final : public TokenStore
{
public:
    // The flag is looked at on every read, so a test can load with a good token and break the
    // store afterwards. The throw happens inside a coroutine, so it reaches the caller when the
    // task is awaited.
    QCoro::Task<std::optional<QString>> read() override
    {
        if (broken)
            throw std::runtime_error("store gone");
        std::optional<QString> t = QStringLiteral("tok-1");
        co_return t;
    }
    // Writing and clearing do nothing: a read keeps giving the same token whatever was stored
    // before.
    QCoro::Task<> write(QString) override { co_return; }
    QCoro::Task<> clear() override { co_return; }
    bool broken = false;
};

// Fixture that owns the window, the fakes and the scripted answers. A test that deletes the panel
// itself must also set `panel` to null, because TearDown() deletes it again.
class CompactPanelTest : public AssistantTest
{
protected:
    // The container gets the same fake objects that the fixture holds, so a later change such as
    // `store->broken = true` or `launchEntry->enabled = true` is seen by the running panel.
    std::vector<Override> overrides() override
    {
        auto client = std::make_shared<ApiClient>(std::make_shared<QNetworkAccessManager>(), server.baseUrl());
        // The explicit shared_ptr conversions hand each fake over as its interface type; ownership
        // stays shared with the fixture's pointer.
        return {
            overrideWithValue(apiClientProvider, client),
            overrideWithValue(tokenStoreProvider, std::shared_ptr<TokenStore>(store)),
            overrideWithValue(preferencesStoreProvider, std::shared_ptr<PreferencesStore>(preferences)),
            overrideWithValue(freshSignInProvider, freshSignIn),
            overrideWithValue(presenceProbeProvider, std::shared_ptr<PresenceProbe>(presence)),
            overrideWithValue(soundPlayerProvider, std::shared_ptr<SoundPlayer>(sounds)),
            overrideWithValue(launchServiceProvider, std::shared_ptr<LaunchService>(launchEntry)),
            overrideWithValue(assistantWindowProvider, std::shared_ptr<AssistantWindow>(window)),
            overrideWithValue(clientKindProvider, kind),
            overrideWith(authControllerProvider, [](Ref &ref) { return std::make_shared<AuthController>(ref); }),
        };
    }

    void SetUp() override
    {
        // The base goes first because the next lines already use its container and server.
        AssistantTest::SetUp();
        root = std::make_unique<QWidget>();
        // Other tests depend on this size: the dimming test reads pixels at x 428 and y 618, one
        // in from the last column 429 and the last row 619, and the long-text test uses 430 as its
        // limit.
        root->resize(430, 620);
        container->attachTo(root.get());
        root->show();
        // A widget reports keyboard focus only in the active window, and several tests check
        // focus.
        QApplication::setActiveWindow(root.get());
        // The handler returns the field's value at the time of the request, so assigning
        // `tasksAnswer` is enough to change the next load.
        server.on("GET", "/tasks", [this](const RecordedRequest &) { return tasksAnswer; });
        // The list is swapped while the POST is still being answered, so the reload that follows
        // cannot get the old one. `afterChange` is not used up: a later POST applies it again
        // until the test replaces or resets it.
        server.on("POST", "/tasks/*", [this](const RecordedRequest &) {
            // A reload after the change gets the answer the test put in line for it.
            if (afterChange)
                tasksAnswer = *afterChange;
            return statusAnswer;
        });
        server.on("GET", "/messages/unread", [this](const RecordedRequest &) {
            return FakeResponse::json(200, encodeJson(Json { { "unread", unread } }));
        });
        server.on("GET", "/meetings", [this](const RecordedRequest &) { return meetingsAnswer; });
        server.on("GET", "/reminders", FakeResponse::json(200, "[]"));
        server.on("GET", "/messages/conversations", [this](const RecordedRequest &) { return conversationsAnswer; });
        server.on("GET", "/messages/with/*", FakeResponse::json(200, "[]"));
    }
    void TearDown() override
    {
        // The order matters: the snack bar host is looked up through the window, the panel is the
        // window's child and holds the container by reference. Deleting the panel first takes it
        // off its parent, so the window does not delete it a second time.
        SnackBarHost::of(root.get())->clear();
        delete panel;
        root.reset();
        AssistantTest::TearDown();
    }

    void setTasks(const Json &tasks) { tasksAnswer = FakeResponse::json(200, encodeJson(tasks)); }

    // Returns after one settle, possibly with requests still unanswered, which is what the loading
    // case needs. An earlier panel must be gone by then, because the pointer is overwritten.
    CompactPanel *open(Account account = employee())
    {
        panel = new CompactPanel(*container, std::move(account), root.get());
        panel->setGeometry(root->rect());
        panel->show();
        settle();
        return panel;
    }
    // Opens the panel and waits for its two standing sources. It must not be used with a hanging
    // task list, which never gets a value or an error and would fail the wait.
    CompactPanel *openLoaded(Account account = employee())
    {
        open(std::move(account));
        // An error ends the wait as well, so that the refused and unreadable lists can be tested.
        // The unread count below must arrive as a value, since its handler answers with 200.
        EXPECT_TRUE(spinUntil([&] { return container->read(tasksControllerProvider(TaskView::mine)).hasValue()
                                        || container->read(tasksControllerProvider(TaskView::mine)).hasError(); }));
        EXPECT_TRUE(spinUntil([&] { return container->read(unreadMessagesProvider).hasValue(); }));
        settle();
        return panel;
    }
    void settle()
    {
        // Objects given to deleteLater() are destroyed explicitly here, as processEvents() can
        // leave them pending outside a running event loop. Otherwise findChild() might still find
        // widgets of a body that was replaced.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        drainEvents();
        QApplication::processEvents();
    }
    // Waits until every request so far was answered and its result handled.
    void waitQuiet(int total)
    {
        // With the current request count as `total` this returns at once and only the passes below
        // do the work.
        ASSERT_TRUE(server.waitForRequests(total)) << server.requestCount();
        // Handling one result can queue further events, so a single pass may not reach the end. A
        // request first sent during these passes is not waited for.
        for (int i = 0; i < 5; ++i) {
            QTest::qWait(0);
            settle();
        }
    }

    // Closes the panel and waits until the lists it kept alive were released.
    void closePanel()
    {
        delete panel;
        panel = nullptr;
        // The condition does work of its own: a release is deferred, so each round settles and
        // flushes before looking. Once the provider is gone, the next panel has to load again and
        // cannot show the previous case's list.
        ASSERT_TRUE(spinUntil([&] {
            settle();
            container->flushReleases();
            return !container->exists(tasksControllerProvider(TaskView::mine));
        }));
    }

    QString tabText(AssistantTab tab) const { return panel->tab(tab)->shownText(); }
    // Null when the body shows a message or the progress bar. The rows are looked up on each call,
    // because a reload or a tab change may put another widget in their place.
    CompactTaskRows *rows() const { return panel->body()->current()->findChild<CompactTaskRows *>(); }
    // Gives an empty string when the body has no such label, so "" in an expectation means that no
    // message is shown.
    QString bodyText() const
    {
        auto *l = panel->body()->current()->findChild<PlainLabel *>(QStringLiteral("sectionText"));
        return l ? l->text() : QString();
    }
    bool bodyLoading() const { return panel->body()->current()->findChild<LinearProgress *>() != nullptr; }
    // The row must exist. This returns after one settle and does not wait for the service's
    // answer; the tests wait for a sound or a snack bar themselves.
    void clickCheck(int row)
    {
        QTest::mouseClick(rows(), Qt::LeftButton, {}, rows()->checkRect(row).center());
        settle();
    }
    // The middle of the row lies outside its check box, so this opens the detail instead of
    // ticking.
    void clickRow(int row)
    {
        const QRect r = rows()->rowRect(row);
        QTest::mouseClick(rows(), Qt::LeftButton, {}, QPoint(r.center().x(), r.center().y()));
        settle();
    }
    // The panel's dialogs open on its own host, inside its rounded card.
    QWidget *topDialog() const { return panel ? DialogHost::of(panel)->topDialog() : nullptr; }
    QString snackText() const { return SnackBarHost::of(root.get())->currentMessage(); }
    // Looks at t1 alone: a completion of t2, as in the second half of the tick test, does not
    // appear here.
    std::vector<RecordedRequest> statusPosts() const { return server.requestsTo("POST", "/tasks/t1/status"); }
    std::vector<QByteArray> targets() const
    {
        std::vector<QByteArray> out;
        for (const auto &r : server.requests())
            if (r.path().startsWith("/tasks"))
                out.push_back(r.method + " " + r.target);
        return out;
    }

    // Has to be set before SetUp(), which is why the derived fixture does it in its constructor.
    QString kind = QStringLiteral("desktop");
    // The cross-fade test needs running animations and puts a `false` scope on top of this one.
    ScopedMotionSettings motion { true };
    std::shared_ptr<FakeAssistantWindow> window = std::make_shared<FakeAssistantWindow>();
    // Held by its concrete type, since `broken` is not part of the TokenStore interface.
    std::shared_ptr<BreakingTokenStore> store = std::make_shared<BreakingTokenStore>();
    FakeResponse tasksAnswer = FakeResponse::json(200, "[]");
    std::optional<FakeResponse> afterChange;
    FakeResponse statusAnswer = FakeResponse::json(200, "{}");
    FakeResponse meetingsAnswer = FakeResponse::json(200, "[]");
    FakeResponse conversationsAnswer = FakeResponse::json(200, "[]");
    qint64 unread = 0;
    std::unique_ptr<QWidget> root;
    // Also a child of `root`. Null before the first opening and after a test closed the panel.
    CompactPanel *panel = nullptr;
};

} // namespace

// --- the tabs and their bodies ----------------------------------------------------------------------

TEST_F(CompactPanelTest, TabCountsFollowTheirSourcesAndTheMeetingsTabNeverCounts)
{
    setTasks(threeOpenOneDone());
    unread = 0;
    // Eight meetings, more than the five rows the tab shows. The hour is "1" followed by the
    // index, 11 to 18, so the index must stay a single digit.
    meetingsAnswer = FakeResponse::json(200, encodeJson([] {
        Json list = Json::array();
        for (int i = 1; i <= 8; ++i)
            list.push_back(meetingJson("m" + std::to_string(i), "Reunión " + std::to_string(i),
                "2026-12-16T1" + std::to_string(i) + ":00:00"));
        return list;
    }()));
    openLoaded();
    EXPECT_EQ(tabText(AssistantTab::tasks), "Tareas 3");
    EXPECT_EQ(tabText(AssistantTab::messages), "Mensajes");
    EXPECT_EQ(tabText(AssistantTab::notifications), "Avisos");
    ASSERT_NE(rows(), nullptr);
    EXPECT_EQ(rows()->count(), 3); // the completed one is left out, the order kept
    EXPECT_EQ(rows()->tasks()[1].id, "t3");

    unread = 4;
    // Changing the field alone does nothing: the count is fetched again only after the provider is
    // invalidated.
    container->invalidate(unreadMessagesProvider);
    ASSERT_TRUE(spinUntil([&] { return tabText(AssistantTab::messages) == "Mensajes 4"; }));

    // More notices than the list shows: the tab counts all 25, while the body keeps the newest 20,
    // from 25 down to 25 - 20 + 1 = 6. The tab's text is read without draining events, so it has
    // to be right as soon as notify() returns.
    for (int i = 1; i <= 25; ++i)
        controller()->notify(makeNotice(MascotEvent::task, QStringLiteral("Aviso %1").arg(i)), KivoSound::task);
    EXPECT_EQ(tabText(AssistantTab::notifications), "Avisos 25");
    controller()->selectTab(AssistantTab::notifications);
    settle();
    EXPECT_EQ(panel->body()->currentKey(), "notifications");
    auto *lines = panel->body()->current()->findChild<CompactNoticeLines *>();
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->lines().size(), 20);
    EXPECT_EQ(lines->lines().front(), "Aviso 25"); // the newest first
    EXPECT_EQ(lines->lines().back(), "Aviso 6");
    // A notice that comes in while the tab is shown joins the list at once.
    controller()->notify(makeNotice(MascotEvent::task, QStringLiteral("Aviso 26")), KivoSound::task);
    settle();
    // Looked up again instead of using `lines`, which may belong to a body that was rebuilt.
    EXPECT_EQ(panel->body()->current()->findChild<CompactNoticeLines *>()->lines().front(), "Aviso 26");

    controller()->selectTab(AssistantTab::meetings);
    // The meetings are requested when the tab is selected, so the rows come later. Five of the
    // eight appear, starting with the first one sent.
    ASSERT_TRUE(spinUntil([&] { return panel->body()->current()->findChildren<CompactMeetingRow *>().size() == 5; }));
    EXPECT_EQ(tabText(AssistantTab::meetings), "Reuniones");
    EXPECT_EQ(panel->body()->current()->findChildren<CompactMeetingRow *>().front()->meeting().id, "m1");
}

// The panel's window has no background: a dialog that fills it is cut to the card's round corners,
// and still closes with its own button.
TEST_F(CompactPanelTest, AMeetingsDetailFillsTheWindowInsideTheRoundedCard)
{
    meetingsAnswer = FakeResponse::json(200, encodeJson(Json::array({ meetingJson("m1", "Cata", "2026-12-16T12:00:00") })));
    openLoaded();
    controller()->selectTab(AssistantTab::meetings);
    ASSERT_TRUE(spinUntil([&] { return panel->body()->current()->findChildren<CompactMeetingRow *>().size() == 1; }));
    auto *row = panel->body()->current()->findChild<CompactMeetingRow *>();
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, row->height() / 2));
    ASSERT_TRUE(spinUntil([&] { settle(); return topDialog() != nullptr; }));
    settle();
    QWidget *dialog = topDialog();
    EXPECT_TRUE(dialog->property("kivoFillsWindow").toBool());
    EXPECT_EQ(dialog->size(), root->size());
    // Two opposite corners are cut off one pixel in from the edges, while (24, 2), close to the
    // top edge but past the curve, stays visible. Together they show rounded corners and not a
    // mask that is smaller all round.
    EXPECT_FALSE(dialog->mask().contains(QPoint(1, 1)));
    EXPECT_FALSE(dialog->mask().contains(QPoint(root->width() - 2, root->height() - 2)));
    EXPECT_TRUE(dialog->mask().contains(QPoint(24, 2)));
    EXPECT_TRUE(dialog->mask().contains(dialog->rect().center()));
    auto *close = dialog->findChild<QPushButton *>(QStringLiteral("closeButton"));
    ASSERT_NE(close, nullptr);
    // click() triggers the button directly, so this checks what the button does, not whether the
    // mask leaves it reachable.
    close->click();
    ASSERT_TRUE(spinUntil([&] { settle(); return topDialog() == nullptr; }));
}

// A date picker opened from the panel (a meeting's form) is drawn in the panel's colours in both
// themes, not in those of the palette it was made with.
TEST_F(CompactPanelTest, ADatePickerOverThePanelIsReadableInThePanelsColoursInBothThemes)
{
    for (const AppTheme *theme : { &AppTheme::light(), &AppTheme::dark() }) {
        SCOPED_TRACE(theme->isDark() ? "dark" : "light");
        // The theme goes to the window before the panel is created, so the panel is built under it
        // in each round.
        theme->applyTo(root.get());
        openLoaded();
        // The coroutine can outlive this scope, and a guarded pointer turns null if the panel is
        // deleted meanwhile.
        QPointer<CompactPanel> over = panel;
        // Launched and not awaited: pickDate() finishes only when the dialog is done, and the
        // checks below need it open.
        launch([over]() -> QCoro::Task<> {
            (void)co_await pickDate(over, QDate(2026, 12, 2), QDate(2025, 1, 1), QDate(2031, 1, 1));
        });
        ASSERT_TRUE(spinUntil([&] { settle(); return qobject_cast<DatePickerDialog *>(topDialog()) != nullptr; }));
        settle();
        auto *picker = qobject_cast<DatePickerDialog *>(topDialog());
        EXPECT_EQ(AppPalette::of(picker), AppPalette::of(panel));
        expectPickerReadableIn(picker, AppPalette::of(panel));
        // Ends the picker while the panel still exists, so the waiting coroutine can finish before
        // its parent widget is deleted.
        DialogHost::done(picker);
        settle();
        delete panel;
        panel = nullptr;
    }
}

// A long panel's scroll bar stays inside the rounded card in both themes: below its top corners,
// above its bottom ones and inside its 1-pixel border.
TEST_F(CompactPanelTest, TheScrollBarStaysInsideTheRoundedCard)
{
    // Twelve rows do not fit into the 620 pixels of the panel, so the scroll bar has to appear.
    Json many = Json::array();
    for (int i = 1; i <= 12; ++i)
        many.push_back(taskJson("t" + std::to_string(i), "Tarea " + std::to_string(i)));
    setTasks(many);
    for (const AppTheme *theme : { &AppTheme::light(), &AppTheme::dark() }) {
        SCOPED_TRACE(theme->isDark() ? "dark" : "light");
        theme->applyTo(root.get());
        openLoaded();
        QScrollBar *bar = panel->scroller()->verticalScrollBar();
        ASSERT_TRUE(bar->isVisible()) << "the panel is long enough to scroll";
        // The bar sits deep inside the scroll area, so its corner is mapped to the panel's
        // coordinates before comparing.
        const QRect placed(bar->mapTo(panel, QPoint(0, 0)), bar->size());
        const int corner = int(CompactPanel::cardRadius);
        // For the 430 by 620 panel this leaves x from 1 to 428 and y from `corner` to 619 -
        // `corner`. The full height of the round corners is excluded, so the bar cannot touch the
        // curve at any x.
        const QRect inside = panel->rect().adjusted(1, corner, -1, -corner);
        EXPECT_TRUE(inside.contains(placed)) << "the bar at " << placed.x() << "," << placed.y() << " " << placed.width()
                                             << "x" << placed.height() << " in a card of " << panel->width() << "x"
                                             << panel->height();
        delete panel;
        panel = nullptr;
    }
}

TEST_F(CompactPanelTest, TheTasksBodyShowsWhatItsStateCarries)
{
    struct Case
    {
        const char *name;
        FakeResponse answer;
        const char *tab;
        const char *text; // "" with rows or the progress bar
        bool loading;
        int rows;
    };
    // A refusal shows the service's own message. A 200 answer that cannot be read, here for want
    // of a title, shows the panel's general text. A list with nothing but completed tasks looks
    // the same as an empty one.
    const Case cases[] = {
        { "loading", FakeResponse::hanging(), "Tareas", "", true, 0 },
        { "empty", FakeResponse::json(200, "[]"), "Tareas", "No tienes tareas pendientes.", false, 0 },
        { "only completed", FakeResponse::json(200, encodeJson(Json::array({ taskJson("t1", "Hecha", "completed") }))),
            "Tareas", "No tienes tareas pendientes.", false, 0 },
        { "refused", FakeResponse::error(403, "forbidden", "No tienes permiso."), "Tareas", "No tienes permiso.",
            false, 0 },
        { "a task without a title",
            FakeResponse::json(200, R"([{"id":"t1","description":"","priority":"low","status":"pending",)"
                                    R"("due_at":null,"assignees":[],"can_edit":false,"can_change_status":true}])"),
            "Tareas", "No se pudieron cargar las tareas.", false, 0 },
        { "two open", FakeResponse::json(200, encodeJson(Json::array({ taskJson("t1", "A"), taskJson("t2", "B") }))),
            "Tareas 2", "", false, 2 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tasksAnswer = c.answer;
        // The hanging answer never settles, so waiting for a loaded list would time out.
        if (c.loading)
            open();
        else
            openLoaded();
        EXPECT_EQ(tabText(AssistantTab::tasks), c.tab);
        EXPECT_EQ(bodyText(), c.text);
        EXPECT_EQ(bodyLoading(), c.loading);
        // A body without a rows widget counts as zero rows.
        EXPECT_EQ(rows() ? rows()->count() : 0, c.rows);
        closePanel();
    }
}

TEST_F(CompactPanelTest, TheMeetingsListIsWatchedOnlyWhileItsTabIsShown)
{
    openLoaded();
    // Opening on the tasks tab must not even create the meetings provider, so no meetings are
    // requested in advance.
    EXPECT_FALSE(container->exists(meetingsControllerProvider(MeetingView::upcoming)));
    controller()->selectTab(AssistantTab::meetings);
    ASSERT_TRUE(spinUntil([&] { return bodyText() == "No tienes reuniones próximas."; }));
    EXPECT_EQ(server.requestsTo("GET", "/meetings").size(), 1u);
    controller()->selectTab(AssistantTab::tasks);
    // Leaving the tab only makes the provider releasable. It goes away once the old body is
    // deleted and the pending releases are flushed, so both are repeated until it is gone.
    ASSERT_TRUE(spinUntil([&] {
        settle();
        container->flushReleases();
        return !container->exists(meetingsControllerProvider(MeetingView::upcoming));
    }));
    // The tasks and the unread count stay watched whatever the tab.
    EXPECT_TRUE(container->exists(tasksControllerProvider(TaskView::mine)));
    EXPECT_TRUE(container->exists(unreadMessagesProvider));
}

// --- completing a task ------------------------------------------------------------------------------

TEST_F(CompactPanelTest, ATickCompletesTheTaskPlaysTheSoundAndCheersUntil1800MsAfterTheLast)
{
    setTasks(Json::array({ taskJson("t1", "Revisar facturas"), taskJson("t2", "Limpiar el horno") }));
    openLoaded();
    EXPECT_EQ(panel->expression(), MascotExpression::happy);
    afterChange = FakeResponse::json(200, encodeJson(Json::array({ taskJson("t2", "Limpiar el horno") })));
    // With n requests so far, the status POST lands at index n and the reload at n + 1, which is
    // the entry checked below.
    const int before = server.requestCount();
    clickCheck(0);
    ASSERT_TRUE(spinUntil([&] { return sounds->played.size() == 1u; }));
    settle();
    ASSERT_EQ(server.requestCount(), before + 2);
    ASSERT_EQ(statusPosts().size(), 1u);
    EXPECT_EQ(bodyOf(statusPosts()[0]), Json({ { "status", "completed" } }));
    EXPECT_EQ(server.requests()[size_t(before + 1)].target, "/tasks?view=mine"); // the reload after it
    EXPECT_EQ(sounds->played, std::vector<KivoSound> { KivoSound::completed });
    EXPECT_EQ(panel->expression(), MascotExpression::completed);
    EXPECT_EQ(tabText(AssistantTab::tasks), "Tareas 1");
    EXPECT_TRUE(snackText().isEmpty());

    // The second tick comes 1000 ms after the first and starts the 1800 ms anew, so the cheer ends
    // at 2800. At 1000 + 1799 = 2799 it still shows, although the first timer would have ended it
    // at 1800; one more millisecond brings the happy face back.
    scheduler.advance(1000ms);
    afterChange = FakeResponse::json(200, "[]");
    // Row 0 is now t2, because the reload took t1 out of the list.
    clickCheck(0);
    ASSERT_TRUE(spinUntil([&] { return sounds->played.size() == 2u; }));
    settle();
    EXPECT_EQ(server.requestCount(), before + 4);
    scheduler.advance(1799ms);
    EXPECT_EQ(panel->expression(), MascotExpression::completed); // the first timer was replaced
    scheduler.advance(1ms);
    EXPECT_EQ(panel->expression(), MascotExpression::happy);
    EXPECT_EQ(panel->mascot()->expression(), MascotExpression::happy);
    EXPECT_EQ(bodyText(), "No tienes tareas pendientes.");
}

// A tick leaves the rows focused; the next row must not look picked until the keyboard is used.
TEST_F(CompactPanelTest, TheCurrentRowsRingShowsOnlyWhileTheKeyboardDrivesTheRows)
{
    setTasks(Json::array({ taskJson("t1", "Revisar facturas"), taskJson("t2", "Limpiar el horno") }));
    openLoaded();
    // The reload removes the ticked row, so t2 moves up under the mouse while the widget keeps the
    // focus.
    afterChange = FakeResponse::json(200, encodeJson(Json::array({ taskJson("t2", "Limpiar el horno") })));
    clickCheck(0);
    ASSERT_TRUE(spinUntil([&] { return sounds->played.size() == 1u; }));
    settle();
    ASSERT_EQ(rows()->count(), 1);
    EXPECT_TRUE(rows()->hasFocus());
    EXPECT_FALSE(rows()->showsFocusRing());
    QTest::keyClick(rows(), Qt::Key_Down);
    EXPECT_TRUE(rows()->showsFocusRing());
    // Presses near the row's right edge, away from the check box: using the mouse hides the ring
    // again.
    QTest::mousePress(rows(), Qt::LeftButton, {}, rows()->rowRect(0).topRight() + QPoint(-4, 4));
    EXPECT_FALSE(rows()->showsFocusRing());
    // Released 40 pixels below the rows, so the press does not become a click and no detail opens.
    QTest::mouseRelease(rows(), Qt::LeftButton, {}, QPoint(rows()->width() - 4, rows()->height() + 40));
    // A widget that already has the focus gets no new focus event from setFocus(), so it is
    // cleared first. Arriving with Tab counts as keyboard use.
    rows()->clearFocus();
    rows()->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(rows()->showsFocusRing());
}

TEST_F(CompactPanelTest, AFailedCompletionEndsInASnackBarAndOnlyARealFailureKeepsTheTaskOpen)
{
    // `reload` is the list answer put in place by the POST; nullopt leaves the old list. `sounded`
    // also stands for the completion having reached the service, so the cheer and the pending mark
    // are expected along with the sound.
    struct Case
    {
        const char *name;
        FakeResponse status;
        std::optional<FakeResponse> reload;
        bool breakStore;
        const char *snack;
        bool sounded;
        int posts;
    };
    // The cases fail at different points. A refused POST changes nothing. With a failed or
    // unreadable reload the task was completed, so the sound plays even though a snack bar reports
    // the list. With the broken store the token cannot be read, so no POST is sent and the text is
    // a general one.
    const Case cases[] = {
        { "refused", FakeResponse::error(403, "forbidden", "No puedes cambiar esta tarea."), std::nullopt, false,
            "No puedes cambiar esta tarea.", false, 1 },
        { "the reload failed", FakeResponse::json(200, "{}"),
            FakeResponse::error(500, "server_error", "El servicio no responde."), false, "El servicio no responde.",
            true, 1 },
        { "the reload is unreadable", FakeResponse::json(200, "{}"), FakeResponse::json(200, R"([{"id":"t1"}])"),
            false, "No se pudieron cargar las tareas.", true, 1 },
        { "something else failed", FakeResponse::json(200, "{}"), std::nullopt, true,
            "Revisa los datos e inténtalo de nuevo.", false, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setTasks(Json::array({ taskJson("t1", "Revisar facturas") }));
        openLoaded();
        // The load's requests and an earlier case's sounds are dropped, so the counts below belong
        // to this click alone.
        server.clearRequests();
        sounds->played.clear();
        statusAnswer = c.status;
        afterChange = c.reload;
        // Broken only after the load went through, so the failure hits the completion and not the
        // list.
        store->broken = c.breakStore;
        clickCheck(0);
        // The snack bar is the one sign that all four cases share, so it marks the end of the
        // attempt.
        ASSERT_TRUE(spinUntil([&] { return !snackText().isEmpty(); }));
        settle();
        EXPECT_EQ(snackText(), c.snack);
        EXPECT_EQ(int(statusPosts().size()), c.posts);
        EXPECT_EQ(!sounds->played.empty(), c.sounded);
        EXPECT_EQ(panel->expression(), c.sounded ? MascotExpression::completed : MascotExpression::happy);
        ASSERT_NE(rows(), nullptr);
        EXPECT_EQ(rows()->count(), 1); // the list was not reloaded: the task is still there
        // A completion that reached the service is not sent again; one that did not may be tried again.
        EXPECT_EQ(rows()->isPending(QStringLiteral("t1")), c.sounded);
        // Everything is set to succeed before the second click. If no POST follows then, it is the
        // pending mark that held it back and not another failure.
        store->broken = false;
        statusAnswer = FakeResponse::json(200, "{}");
        afterChange = std::nullopt;
        const int posts = int(statusPosts().size());
        clickCheck(0);
        settle();
        // Nothing signals a request that is not sent, so real time passes to let an unwanted one
        // arrive.
        QTest::qWait(50);
        settle();
        if (c.sounded) {
            EXPECT_EQ(int(statusPosts().size()), posts);
        }
        // The next case waits for any snack text and would go on at once if this one were still
        // showing.
        SnackBarHost::of(root.get())->clear();
        // In the cases that may be tried again, the second click sent requests. Their results are
        // handled before the panel and its list go away.
        waitQuiet(server.requestCount());
        closePanel();
    }
}

TEST_F(CompactPanelTest, TheSoundStillPlaysWhenThePanelWentDuringTheRequest)
{
    setTasks(Json::array({ taskJson("t1", "Revisar facturas") }));
    (void)controller(); // the host keeps the assistant
    openLoaded();
    // The delay keeps the POST open long enough to delete the panel while it is under way.
    statusAnswer = FakeResponse::json(200, "{}").after(200ms);
    const int before = server.requestCount();
    clickCheck(0);
    // The request must have reached the server before the panel goes, otherwise the test would not
    // cover a completion in progress.
    ASSERT_TRUE(server.waitForRequests(before + 1));
    delete panel;
    panel = nullptr;
    ASSERT_TRUE(spinUntil([&] { return !sounds->played.empty(); }));
    EXPECT_EQ(sounds->played, std::vector<KivoSound> { KivoSound::completed });
    scheduler.advance(2000ms); // no timer of the gone panel fires
}

TEST_F(CompactPanelTest, ARowThatMayNotChangeHasADisabledBoxAndStillOpensItsDetail)
{
    // t1 may not be changed and is overdue; t2 may be changed and is due far ahead. The row of an
    // overdue task shows "Vencida" in place of the date, and a shown date has no year:
    // 2099-01-05T10:00:00 becomes "05/01, 10:00".
    setTasks(Json::array({ taskJson("t1", "Pedido del colegio", "pending", false, "2026-01-05T10:00:00", "high"),
        taskJson("t2", "Inventario", "pending", true, "2099-01-05T10:00:00", "low") }));
    openLoaded();
    ASSERT_NE(rows(), nullptr);
    EXPECT_FALSE(rows()->checkEnabled(0));
    EXPECT_TRUE(rows()->checkEnabled(1));
    EXPECT_EQ(rows()->dueText(0), "Vencida");
    EXPECT_EQ(rows()->dueText(1), "05/01, 10:00");
    // A click on the disabled box is swallowed: it sends nothing and does not fall through to the
    // row, which would open the detail.
    clickCheck(0);
    QTest::qWait(50);
    settle();
    EXPECT_TRUE(server.requestsTo("POST", "/tasks/t1/status").empty());
    EXPECT_EQ(topDialog(), nullptr);

    clickRow(0);
    auto *dialog = qobject_cast<CompactTaskDialog *>(topDialog());
    ASSERT_NE(dialog, nullptr);
    // Unlike the row, the detail gives the date and says on a separate line that the task is
    // overdue.
    EXPECT_EQ(dialog->lines(), (QStringList { QStringLiteral("Estado: Pendiente"), QStringLiteral("Prioridad: Alta"),
                                   QStringLiteral("Fecha límite: 05/01, 10:00"),
                                   QStringLiteral("Esta tarea está vencida.") }));
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(topDialog(), nullptr);
}

TEST_F(CompactPanelTest, ATasksDetailDimsOnlyTheRoundedCard)
{
    setTasks(Json::array({ taskJson("t1", "Pedido del colegio", "pending", true, "2099-01-05T10:00:00", "high") }));
    openLoaded();
    ASSERT_NE(rows(), nullptr);
    // Taken before the dialog opens, as the reference for both the dimmed and the untouched
    // pixels.
    const QImage before = root->grab().toImage();
    clickRow(0);
    ASSERT_NE(qobject_cast<CompactTaskDialog *>(topDialog()), nullptr);
    EXPECT_EQ(DialogHost::of(root.get())->topDialog(), nullptr) << "not over the whole window";
    // The scrim's entrance runs on the test's scheduler, so it is moved on before the second
    // picture is taken.
    scheduler.advance(std::chrono::milliseconds(400));
    settle();
    const QImage over = root->grab().toImage();
    EXPECT_NE(over.pixel(20, 300), before.pixel(20, 300)) << "the scrim dims the card";
    // One pixel in from each corner, for example 430 - 2 = 428 and 620 - 2 = 618. These points lie
    // outside the card's curve and must not change. The coordinates fit the grabbed image only at
    // a device pixel ratio of 1.
    for (QPoint corner : { QPoint(1, 1), QPoint(428, 1), QPoint(1, 618), QPoint(428, 618) })
        EXPECT_EQ(over.pixel(corner), before.pixel(corner)) << "outside the card at " << corner.x() << "," << corner.y();
}

// --- the rest of the panel --------------------------------------------------------------------------

TEST_F(CompactPanelTest, TheGreetingNamesTheUserAndTheCompanyOnlyWhenThereIsOne)
{
    struct Case
    {
        std::optional<QString> company;
        bool line;
    };
    // The last case holds an empty string, not a missing value: it must leave the line out just as
    // nullopt does.
    for (const Case &c : { Case { QStringLiteral("Panadería Sol"), true }, Case { std::nullopt, false },
             Case { QString(), false } }) {
        open(employee(c.company));
        auto *greeting = panel->findChild<GreetingLine *>();
        ASSERT_NE(greeting, nullptr);
        EXPECT_EQ(greeting->text(), QStringLiteral("¡Hola, Bruno Díaz! \U0001F44B"));
        auto *company = panel->findChild<PlainLabel *>(QStringLiteral("company"));
        EXPECT_EQ(company != nullptr, c.line);
        if (company) {
            // Reading the optional is possible only because the label exists, which was just tied
            // to the case having a name.
            EXPECT_EQ(company->text(), *c.company);
        }
        EXPECT_EQ(panel->mascot()->mascotSize(), 104);
        delete panel;
        panel = nullptr;
        settle();
    }
}

TEST_F(CompactPanelTest, TheSettingsMenuReadsTheStateWhenItOpensAndActs)
{
    openLoaded();
    launchEntry->enabled = true;
    // Turns the menu into plain strings, with a dash for a separator and a tick after a checked
    // entry, so one comparison covers order, texts and state.
    auto entries = [](QMenu *menu) {
        QStringList out;
        for (QAction *a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("—") : a->text() + (a->isChecked() ? QStringLiteral(" ✓") : QString()));
        return out;
    };
    // The menu belongs to the test, which deletes it before building the next one. Its ticks are
    // those of the moment it was built.
    QMenu *menu = panel->buildSettingsMenu();
    EXPECT_EQ(entries(menu), (QStringList { QStringLiteral("Sonidos ✓"), launchAtLoginLabel() + QStringLiteral(" ✓"),
                                 QStringLiteral("—"), QStringLiteral("Enlazar mi cuenta personal"),
                                 QStringLiteral("Cerrar sesión"), QStringLiteral("Cerrar KIVO") }));
    menu->findChild<QAction *>(QStringLiteral("soundsEntry"))->trigger();
    menu->findChild<QAction *>(QStringLiteral("launchEntry"))->trigger();
    EXPECT_FALSE(controller()->state().soundsEnabled);
    EXPECT_FALSE(launchEntry->enabled);
    delete menu;

    launchEntry->enabled = true; // switched on elsewhere: the next opening shows it
    menu = panel->buildSettingsMenu();
    EXPECT_EQ(entries(menu).mid(0, 2), (QStringList { QStringLiteral("Sonidos"), launchAtLoginLabel() + QStringLiteral(" ✓") }));
    // Both check entries show their box, the one not ticked too; a plain entry shows none.
    // Drawn in the window's theme, as in the app.
    AppTheme::light().applyTo(root.get());
    menu->popup(panel->mapToGlobal(QPoint(20, 60)));
    QApplication::processEvents();
    QAction *ticked = menu->findChild<QAction *>(QStringLiteral("launchEntry"));
    EXPECT_GT(checkBoxMarks(menu, menu->findChild<QAction *>(QStringLiteral("soundsEntry")), ticked), 60);
    EXPECT_GT(checkBoxMarks(menu, ticked, ticked), 60);
    EXPECT_EQ(checkBoxMarks(menu, menu->findChild<QAction *>(QStringLiteral("signOutEntry")), ticked), 0);
    menu->findChild<QAction *>(QStringLiteral("quitEntry"))->trigger();
    // The comparison is with the whole list, so it also shows that none of the earlier menu
    // actions called the window.
    EXPECT_EQ(window->calls, QStringList { QStringLiteral("quit") });
    delete menu;

    QTest::mouseClick(panel->hideButton(), Qt::LeftButton);
    EXPECT_EQ(controller()->state().stage, AssistantStage::hidden);
    EXPECT_EQ(panel->hideButton()->toolTip(), "Ocultar");
    EXPECT_EQ(panel->settingsButton()->toolTip(), "Configuración");
}

// Runs with another client kind; the rest of the set-up is inherited.
class CompactPanelElsewhereTest : public CompactPanelTest
{
protected:
    // The constructor runs before SetUp(), whereas a test body would come too late to choose the
    // client kind.
    CompactPanelElsewhereTest() { kind = QStringLiteral("web"); }
};

TEST_F(CompactPanelElsewhereTest, TheMenuHasNoStartAtLoginEntryOffTheDesktop)
{
    openLoaded();
    QMenu *menu = panel->buildSettingsMenu();
    EXPECT_EQ(menu->findChild<QAction *>(QStringLiteral("launchEntry")), nullptr);
    // The entry is not merely left out: the launch service is not even asked for its state.
    EXPECT_EQ(launchEntry->reads, 0);
    delete menu;
}

TEST_F(CompactPanelTest, TheMessagesCardIsTitledLikeEveryOtherCard)
{
    openLoaded();
    auto *section = panel->body()->current()->findChild<QLabel *>(QStringLiteral("sectionTitle"));
    ASSERT_NE(section, nullptr);
    // Font and position are copied out now, because the label may disappear with its body when the
    // tab changes.
    const QFont sectionFont = section->font();
    const int sectionInset = section->mapTo(panel, QPoint(0, 0)).x();
    controller()->selectTab(AssistantTab::messages);
    settle();
    auto *list = panel->body()->current()->findChild<ConversationList *>();
    ASSERT_NE(list, nullptr);
    auto *heading = list->findChild<PlainLabel *>(QStringLiteral("title"));
    ASSERT_NE(heading, nullptr);
    // A QFont has its size set either in pixels or in points and reports -1 for the other, so both
    // are compared.
    EXPECT_EQ(heading->font().pixelSize(), sectionFont.pixelSize());
    EXPECT_EQ(heading->font().pointSizeF(), sectionFont.pointSizeF());
    EXPECT_EQ(heading->font().weight(), sectionFont.weight());
    // The heading has a left margin of its own, so the start of its text is compared and not the
    // edge of the widget.
    EXPECT_EQ(heading->mapTo(panel, QPoint(heading->contentsMargins().left(), 0)).x(), sectionInset)
        << "and it starts where theirs do";
}

TEST_F(CompactPanelTest, ATabPressSelectsItInTheAssistantAndAConversationOpensInA380By480Dialog)
{
    conversationsAnswer = FakeResponse::json(200,
        encodeJson(Json::array({ { { "person_id", "u-carla" }, { "display_name", "Carla Méndez" },
            { "last_message", "¿Vienes?" }, { "unread", 0 }, { "role", "employee" } } })));
    openLoaded();
    QTest::mouseClick(panel->tab(AssistantTab::messages), Qt::LeftButton);
    settle();
    EXPECT_EQ(controller()->state().tab, AssistantTab::messages);
    EXPECT_TRUE(panel->tab(AssistantTab::messages)->isSelected());
    EXPECT_FALSE(panel->tab(AssistantTab::tasks)->isSelected());
    EXPECT_EQ(panel->body()->currentKey(), "messages");
    auto *list = panel->body()->current()->findChild<ConversationList *>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(panel->body()->current()->height(), 240);
    ASSERT_TRUE(spinUntil([&] { return list->model()->rowCount() == 1; }));
    const QRect row = list->rowRect(0);
    // An item view receives its mouse input through the viewport, so the click goes there and not
    // to the list widget.
    QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, row.center());
    settle();
    auto *dialog = qobject_cast<CompactThreadDialog *>(topDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->size(), QSize(380, 480));
    EXPECT_EQ(dialog->thread()->conversation().personId, "u-carla");
    // The cast gives both sides the same pointer type for the comparison.
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(dialog->thread()->field())) << "the composer takes the focus";
    ASSERT_NE(dialog->thread()->backButton(), nullptr);
    QTest::mouseClick(dialog->thread()->backButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(topDialog(), nullptr);
}

TEST_F(CompactPanelTest, LongServiceTextsAreCutAndNeverWidenThePanel)
{
    // One unbroken word of 20000 letters: there is no space at which a label could wrap, so only
    // cutting the text keeps the panel narrow. The tags added to the title must stay plain text.
    const std::string huge(20000, 'w');
    setTasks(Json::array({ taskJson("t1", huge + "<b>x</b>") }));
    Account account = employee(QString::fromStdString(huge));
    account.displayName = QString::fromStdString(huge);
    // Sent before the panel exists, so it finds the notices already there when it opens.
    for (int i = 0; i < 3; ++i)
        controller()->notify(makeNotice(MascotEvent::message, QString::fromStdString(huge)), KivoSound::message);
    openLoaded(account);
    EXPECT_LE(panel->minimumSizeHint().width(), 430);
    EXPECT_LE(panel->scroller()->widget()->minimumSizeHint().width(), 430);
    // Equal widths mean that the content fills the viewport exactly and there is nothing to scroll
    // sideways.
    EXPECT_EQ(panel->scroller()->widget()->width(), panel->scroller()->viewport()->width());
    ASSERT_NE(rows(), nullptr);
    EXPECT_EQ(rows()->tasks()[0].title, QString::fromStdString(huge + "<b>x</b>")); // kept as it came
    controller()->selectTab(AssistantTab::notifications);
    settle();
    // Measured again because the notices are another body with long texts of its own.
    EXPECT_LE(panel->scroller()->widget()->minimumSizeHint().width(), 430);
}

TEST_F(CompactPanelTest, ANewTabCrossFadesItsBodyAndMovesTheHighlight)
{
    ScopedMotionSettings moving(false);
    openLoaded();
    controller()->selectTab(AssistantTab::notifications);
    // Checked without settling: the fade has to start within selectTab(), with the new body
    // already current and the old one kept as the leaving one.
    EXPECT_TRUE(panel->body()->isFading());
    EXPECT_EQ(panel->body()->currentKey(), "notifications");
    ASSERT_NE(panel->body()->leaving(), nullptr);
    // Somewhere inside the animation, so the highlight must lie strictly between its two ends.
    scheduler.advance(110ms);
    const double half = panel->tab(AssistantTab::notifications)->highlight();
    EXPECT_GT(half, 0.0);
    EXPECT_LT(half, 1.0);
    // 110 + 200 = 310 ms in total, enough for both the fade and the highlight to finish. The
    // settle after it also carries out deletions that were put off.
    scheduler.advance(200ms);
    settle();
    EXPECT_FALSE(panel->body()->isFading());
    EXPECT_EQ(panel->body()->leaving(), nullptr);
    EXPECT_EQ(panel->tab(AssistantTab::notifications)->highlight(), 1.0);
    EXPECT_EQ(panel->tab(AssistantTab::tasks)->highlight(), 0.0);
    EXPECT_EQ(bodyText(), "No tienes avisos nuevos.");
}
