// The assistant's page on the manual clock: the status line and banner, plan and limit refusals as
// notices that always reach the user, the notice bar's choice and timers, the plan page, the
// history sheet, the greeting and the quick access.
#include "ChatHarness.h"

#include "core/widgets/IconButton.h"
#include "core/widgets/NoticeBanner.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/QuickAccessTile.h"
#include "features/assistant/data/AssistantChat.h"
#include "features/assistant/data/AssistantSettingsApi.h"
#include "features/assistant/data/SmartNoticesApi.h"
#include "features/assistant/presentation/AssistantHome.h"
#include "features/assistant/presentation/ChatSection.h"
#include "features/assistant/presentation/HistorySheet.h"
#include "features/assistant/presentation/SmartNoticeBar.h"
#include "features/shell/application/ShellController.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

namespace {

// Whatever set is passed, "team.view" is added to it, so ownerAccount(name, {}) still has that one
// permission and lacks only "plan.manage". Tests that need another experience or fewer sections
// change the returned copy.
Account ownerAccount(
    QString name = QStringLiteral("Ana Ruiz"), QSet<QString> permissions = { QStringLiteral("plan.manage") })
{
    Account a;
    a.id = QStringLiteral("u-ana");
    a.displayName = std::move(name);
    a.experience = QStringLiteral("owner");
    a.sections = { QStringLiteral("home"), QStringLiteral("chat"), QStringLiteral("tasks"),
        QStringLiteral("calendar"), QStringLiteral("team"), QStringLiteral("settings") };
    a.permissions = std::move(permissions);
    a.permissions.insert(QStringLiteral("team.view"));
    return a;
}

// A null reason becomes the JSON literal null, any other is put in quotes as it is, without
// escaping, so it must hold no quote or backslash. statusJson(false, "disabled") starts
// {"available":false,"reason":"disabled". The other fields are the same for each case.
QByteArray statusJson(bool available, const char *reason)
{
    return QByteArray("{\"available\":") + (available ? "true" : "false")
        + ",\"reason\":" + (reason ? "\"" + QByteArray(reason) + "\"" : QByteArray("null"))
        + ",\"assistant_enabled\":true,\"reminders_enabled\":true,\"can_configure\":false,\"usage\":null}";
}

// The service's notice list holding these notices.
FakeResponse notices(const QByteArray &items)
{
    // The items go in raw between the brackets: pass JSON objects separated by commas, without
    // brackets of their own. Their order matters to the tests, as it decides between notices of
    // equal priority.
    return FakeResponse::json(200, R"({"commercial_tips":true,"notices":[)" + items + "]}");
}

// Fixture for the whole page. SetUp answers with an available assistant and an empty notice list;
// a test that needs something else calls server.on for the same route before it opens the page,
// and counts on the later answer taking over.
class HomeTest : public ChatTest
{
protected:
    void SetUp() override
    {
        ChatTest::SetUp();
        server.on("GET", "/assistant/status", FakeResponse::json(200, statusJson(true, nullptr)));
        server.on("GET", "/assistant/notices",
            FakeResponse::json(200, "{\"commercial_tips\":true,\"notices\":[]}"));
        // The star takes the dismissal of whatever key, so a dismissal succeeds without a route of
        // its own and dismissed() can read it from the recorded requests.
        server.on("POST", "/assistant/notices/*", FakeResponse::json(200, "{}"));
        // The callback ignores the changes. The subscription is held for the length of the test,
        // so that shownItem() can read the shell after a click, and TearDown cancels it before the
        // base takes its part down.
        shell = container->watch(shellControllerProvider, [](const auto &) {});
    }
    void TearDown() override
    {
        shell.cancel();
        ChatTest::TearDown();
    }
    // Shows the page and, unless told not to, waits until the status has loaded or failed. The
    // result of the wait is not checked, so a status that never comes shows up in the expectations
    // of the test. Pass false when the status answer hangs or the page must not ask for one.
    AssistantHome *open(Account account = ownerAccount(), bool waitForStatus = true)
    {
        auto *home = show(new AssistantHome(*container, std::move(account)));
        if (waitForStatus)
            spinUntil([&] { return !container->read(assistantStatusProvider).isLoading(); }, 3000);
        drainEvents();
        return home;
    }
    // Queues one 429 answer, sends a question to meet it and returns when the chat is idle again.
    // The status is the same for each refusal; the code decides which notice appears. A failed
    // ASSERT here leaves only this helper, and the calling test goes on.
    void refuse(
        AssistantHome *home, const QByteArray &code, const QByteArray &message = "No puedo responder ahora.")
    {
        server.enqueue(FakeResponse::error(429, code, message));
        home->chat()->send(QStringLiteral("Hola"));
        ASSERT_TRUE(spinUntil([&] { return !home->chat()->isBusy(); }));
        drainEvents();
    }
    // nullopt means the bar shows nothing, which is different from a notice whose key is empty.
    // The page must have a bar, so this cannot be called for a platform account, where noticeBar()
    // is null.
    std::optional<QString> shownKey(AssistantHome *home)
    {
        const auto n = home->noticeBar()->shownNotice();
        return n ? std::optional(n->key) : std::nullopt;
    }
    // Gives the dismissal targets in the order the server recorded them, still percent-encoded.
    // The slash at the end of the prefix and the check for POST keep out the GET of the list.
    // Nothing is cleared between calls, so a test sees all dismissals since it began.
    std::vector<QByteArray> dismissed() const
    {
        std::vector<QByteArray> out;
        for (const RecordedRequest &r : server.requests())
            if (r.method == "POST" && r.target.startsWith("/assistant/notices/"))
                out.push_back(r.target);
        return out;
    }
    // An empty string stands for a shell that shows no item.
    QString shownItem() const
    {
        const ShellState s = container->read(shellControllerProvider);
        return s.item ? s.item->id : QString();
    }

    Subscription shell;
};

// The table shows that line and banner follow different fields: the line comes from "available",
// the banner from "reason". With available true and "limit_reached" the line still says "En línea"
// while the banner tells of the limit, and an unknown reason such as "maintenance" gives no banner
// at all.
TEST_F(HomeTest, StatusLineAndBanner)
{
    struct Case
    {
        const char *name;
        FakeResponse answer;
        QString line;
        std::optional<QString> banner;
        // False only for the hanging answer, where waiting for the end of loading would just run
        // into the time limit.
        bool answers = true;
    };
    const Case cases[] = {
        { "still loading", FakeResponse::hanging(), QStringLiteral("Conectando…"), std::nullopt, false },
        { "failed", FakeResponse::error(500, "server_unavailable", "Sin servicio."),
            QStringLiteral("Conectando…"), std::nullopt },
        { "available", FakeResponse::json(200, statusJson(true, nullptr)), QStringLiteral("En línea"),
            std::nullopt },
        { "not configured", FakeResponse::json(200, statusJson(false, "not_configured")),
            QStringLiteral("No disponible"),
            QStringLiteral("La inteligencia artificial de KIVO está pendiente de activación.") },
        { "disabled", FakeResponse::json(200, statusJson(false, "disabled")), QStringLiteral("No disponible"),
            QStringLiteral("Tu empresa tiene desactivado el asistente.") },
        { "available at the limit", FakeResponse::json(200, statusJson(true, "limit_reached")),
            QStringLiteral("En línea"),
            QStringLiteral("Tu empresa alcanzó el límite mensual del asistente.") },
        { "another reason", FakeResponse::json(200, statusJson(false, "maintenance")),
            QStringLiteral("No disponible"), std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.on("GET", "/assistant/status", c.answer);
        AssistantHome *home = open(ownerAccount(), c.answers);
        if (!c.answers) {
            // Makes sure the request has gone out, so that the texts below are checked while it is
            // pending and not before it began.
            ASSERT_TRUE(server.waitForRequests(1));
        }
        EXPECT_EQ(home->statusLine()->text(), c.line);
        EXPECT_EQ(home->banner()->isVisible(), c.banner.has_value());
        if (c.banner) {
            EXPECT_EQ(home->banner()->message(), *c.banner);
        }
        // The chat works whatever the status says.
        EXPECT_NE(home->chat(), nullptr);
        // Each case needs a status of its own. The page goes first, then the pending events and
        // the container's releases are worked off, so that the next page asks the server again
        // instead of finding the previous case's status.
        delete home;
        drainEvents();
        container->flushReleases();
    }
}

// The same refusal twice is one notice; once it closed (after 7 s, or by hand) a new refusal of the
// same kind shows again.
TEST_F(HomeTest, APlanOrLimitRefusalAlwaysReachesTheUser)
{
    AssistantHome *home = open();
    // Both refusals give the key "local:assistant_rate_limited", so the second takes the place of
    // the first and its text is the one shown.
    refuse(home, "assistant_rate_limited", "Espera unos segundos.");
    refuse(home, "assistant_rate_limited", "Espera un poco más.");
    ASSERT_EQ(home->localNotices().size(), 1u);
    EXPECT_EQ(home->localNotices()[0].text, QStringLiteral("Espera un poco más."));
    EXPECT_EQ(home->localNotices()[0].priority, NoticePriority::important);
    EXPECT_EQ(shownKey(home), QStringLiteral("local:assistant_rate_limited"));
    EXPECT_EQ(home->noticeBar()->card()->textLabel()->text(), QStringLiteral("Espera un poco más."));
    EXPECT_EQ(home->chat()->bubbles().size(), 2u); // the two questions, no error bubble

    // The manual clock has not moved since the page opened, so both refusals happened at the same
    // instant and 7 s ends the notice whichever of them started the timer. The page's own list is
    // checked too: a notice that left only the bar would still sit there.
    clock.advance(7s);
    EXPECT_TRUE(home->localNotices().empty());
    EXPECT_EQ(shownKey(home), std::nullopt);
    refuse(home, "assistant_rate_limited");
    EXPECT_EQ(shownKey(home), QStringLiteral("local:assistant_rate_limited"));

    QTest::mouseClick(home->noticeBar()->card()->closeButton(), Qt::LeftButton);
    EXPECT_EQ(shownKey(home), std::nullopt);
    refuse(home, "assistant_rate_limited");
    EXPECT_EQ(shownKey(home), QStringLiteral("local:assistant_rate_limited"));
    EXPECT_TRUE(dismissed().empty()); // the page's own notices are never dismissed on the service
}

// Checks the mapping from refusal code to notice directly, without a page or a server. Only the
// monthly limit and a feature outside the plan offer the upgrade; the two refusals that are merely
// important are the rate limit and the concurrent limit.
TEST_F(HomeTest, RefusalsBecomeNotices)
{
    struct Case
    {
        const char *code;
        NoticePriority priority;
        bool upgrade;
    };
    const Case cases[] = {
        { "assistant_limit_reached", NoticePriority::critical, true },
        { "assistant_daily_limit", NoticePriority::critical, false },
        { "assistant_suspended", NoticePriority::critical, false },
        { "assistant_disabled", NoticePriority::critical, false },
        { "plan_feature_unavailable", NoticePriority::critical, true },
        { "assistant_concurrent_limit", NoticePriority::important, false },
        { "assistant_rate_limited", NoticePriority::important, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const SmartNotice n = AssistantHome::planNoticeFor(
            ChatUnavailable(QStringLiteral("Mensaje"), QString::fromLatin1(c.code)));
        EXPECT_EQ(n.key, QStringLiteral("local:") + QString::fromLatin1(c.code));
        EXPECT_EQ(n.priority, c.priority);
        EXPECT_EQ(n.upgrade, c.upgrade);
        EXPECT_TRUE(n.autoDismiss);
        EXPECT_FALSE(n.fromServer);
        EXPECT_EQ(n.text, QStringLiteral("Mensaje"));
    }
    // A refusal without a code still needs a key, and gets the fixed "local:plan".
    EXPECT_EQ(
        AssistantHome::planNoticeFor(ChatUnavailable(QStringLiteral("x"))).key, QStringLiteral("local:plan"));
}

// Local notices come before the service's among equals; a closed service notice is dismissed there.
TEST_F(HomeTest, LocalBeforeServiceAmongEquals)
{
    server.on("GET", "/assistant/notices",
        notices(R"({"key":"uso:95","priority":"critical","text":"Has usado el 95 %.","action":"upgrade",)"
                R"("auto_dismiss":false})"));
    AssistantHome *home = open();
    // open() waits for the status only; the notice list is a separate request and may arrive
    // later.
    ASSERT_TRUE(spinUntil([&] { return shownKey(home).has_value(); }));
    EXPECT_EQ(shownKey(home), QStringLiteral("uso:95"));
    // The daily limit is critical, like "uso:95", so priority does not decide here and the local
    // notice wins as local. The service's notice stays waiting behind it.
    refuse(home, "assistant_daily_limit");
    EXPECT_EQ(shownKey(home), QStringLiteral("local:assistant_daily_limit"));
    QTest::mouseClick(home->noticeBar()->card()->closeButton(), Qt::LeftButton);
    EXPECT_EQ(shownKey(home), QStringLiteral("uso:95"));
    QTest::mouseClick(home->noticeBar()->card()->closeButton(), Qt::LeftButton);
    EXPECT_EQ(shownKey(home), std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return !dismissed().empty(); }));
    // Two notices were closed but one request went out, which shows that closing the local one
    // posted nothing. The colon of the key travels as %3A.
    EXPECT_EQ(dismissed(), std::vector<QByteArray> { "/assistant/notices/uso%3A95/dismiss" });
    // Hidden in this bar although the service still lists it.
    container->invalidate(smartNoticesProvider);
    spinUntil([&] { return !container->read(smartNoticesProvider).isLoading(); }, 3000);
    EXPECT_EQ(shownKey(home), std::nullopt);
}

// An info notice of the service closes after 7 s and is dismissed there; the next one follows.
TEST_F(HomeTest, InfoNoticeDismissedAfterSevenSeconds)
{
    server.on("GET", "/assistant/notices",
        notices(R"({"key":"tip/1","priority":"info","text":"Consejo uno."},)"
                R"({"key":"tip 2","priority":"info","text":"Consejo dos.","auto_dismiss":false})"));
    AssistantHome *home = open();
    ASSERT_TRUE(spinUntil([&] { return shownKey(home).has_value(); }));
    EXPECT_EQ(shownKey(home), QStringLiteral("tip/1"));
    // Tests both sides of the limit: at 6999 ms the notice is still there, and 1 ms later, at 7000
    // ms, it is gone.
    clock.advance(6999ms);
    EXPECT_EQ(shownKey(home), QStringLiteral("tip/1"));
    clock.advance(1ms);
    EXPECT_EQ(shownKey(home), QStringLiteral("tip 2"));
    ASSERT_TRUE(spinUntil([&] { return !dismissed().empty(); }));
    // The slash must be sent as %2F; left plain, it would split the key into two path segments.
    EXPECT_EQ(dismissed(), std::vector<QByteArray> { "/assistant/notices/tip%2F1/dismiss" });
    clock.advance(60s); // without auto-dismiss it stays
    EXPECT_EQ(shownKey(home), QStringLiteral("tip 2"));
}

TEST_F(HomeTest, TheBarTakesNoRoomWhenEmpty)
{
    AssistantHome *home = open();
    EXPECT_EQ(home->noticeBar()->height(), 0);
    EXPECT_EQ(home->noticeBar()->heightForWidth(600), 0);
    refuse(home, "assistant_suspended");
    // The height is not read at once: the clock moves on first, to give the bar time to open.
    clock.advance(300ms);
    EXPECT_GT(home->noticeBar()->height(), 20);
    // It floats over the chat: the chat keeps its place.
    EXPECT_LT(home->chat()->geometry().top(), home->noticeBar()->geometry().bottom());
    // The notice came up at 0 s and 300 ms have passed, so this ends at 7.3 s: the timer fires at
    // 7 s and 300 ms are left for the bar to close to height 0.
    clock.advance(7s);
    EXPECT_EQ(home->noticeBar()->height(), 0);
}

// "Mejorar plan" needs "plan.manage"; it closes the notice before the plan page opens.
TEST_F(HomeTest, UpgradeOnlyWithPlanManage)
{
    AssistantHome *without = open(ownerAccount(QStringLiteral("Ana"), {}));
    refuse(without, "assistant_limit_reached");
    ASSERT_NE(without->noticeBar()->card(), nullptr);
    // The card always has the button object; what depends on the permission is whether it is
    // visible.
    EXPECT_FALSE(without->noticeBar()->card()->upgradeButton()->isVisible());
    delete without;

    AssistantHome *home = open();
    refuse(home, "assistant_limit_reached");
    QPushButton *upgrade = home->noticeBar()->card()->upgradeButton();
    ASSERT_TRUE(upgrade->isVisible());
    QTest::mouseClick(upgrade, Qt::LeftButton);
    EXPECT_TRUE(home->localNotices().empty());
    EXPECT_EQ(shownKey(home), std::nullopt);
    // The click must do both: remove the notice from page and bar, and lead the shell to the plan
    // item.
    EXPECT_EQ(shownItem(), QStringLiteral("settings.plan"));

    // A notice that does not offer the upgrade has no button, whatever the account may do.
    refuse(home, "assistant_daily_limit");
    EXPECT_FALSE(home->noticeBar()->card()->upgradeButton()->isVisible());
}

TEST_F(HomeTest, ThePlatformSeesOnlyTheGreeting)
{
    Account admin = ownerAccount(QStringLiteral("Marta Gil"));
    admin.experience = QStringLiteral("platform");
    // No waiting for the status: the wait itself reads the status provider, which could cause the
    // very request that the last check rules out.
    AssistantHome *home = open(admin, false);
    EXPECT_EQ(home->chat(), nullptr);
    EXPECT_EQ(home->noticeBar(), nullptr);
    EXPECT_EQ(home->historyButton(), nullptr);
    // Also looks through the child widgets, since a null chat() alone would not exclude a section
    // that was built but not handed out.
    EXPECT_EQ(home->findChildren<ChatSection *>().size(), 0);
    auto *greeting = home->findChild<PlainLabel *>(QStringLiteral("heroGreeting"));
    ASSERT_NE(greeting, nullptr);
    EXPECT_TRUE(greeting->shownText().contains(QStringLiteral("Marta")));
    EXPECT_TRUE(server.requestsTo("GET", "/assistant/status").empty());
}

// The greeting takes the first word of the trimmed name; the tiles are the visible sections.
TEST_F(HomeTest, GreetingAndQuickAccess)
{
    AssistantHome *home = open(ownerAccount(QStringLiteral("  Ana María Ruiz")));
    auto *greeting = home->findChild<PlainLabel *>(QStringLiteral("heroGreeting"));
    ASSERT_NE(greeting, nullptr);
    // The name stands between U+2068 and U+2069, the Unicode isolates, so that a name written from
    // right to left cannot reorder the greeting and its punctuation.
    EXPECT_EQ(greeting->shownText(), QStringLiteral("¡Hola, \u2068Ana\u2069!"));
    QStringList tiles;
    for (QuickAccessTile *t : home->findChildren<QuickAccessTile *>())
        tiles << t->label();
    // The account has six sections but only three tiles: home, chat and settings get none. The
    // order of the tiles is checked as well.
    EXPECT_EQ(tiles,
        (QStringList { sectionLabel(ShellSection::tasks), sectionLabel(ShellSection::calendar),
            sectionLabel(ShellSection::team) }));
    QuickAccessTile *team = home->findChild<QuickAccessTile *>(QStringLiteral("tile_team"));
    QTest::mouseClick(team, Qt::LeftButton);
    // A tile opens the first item its section has for this account; front() needs that list not to
    // be empty.
    EXPECT_EQ(shownItem(), itemsFor(ShellSection::team, home->account()).front()->id);
    delete home;

    Account bare = ownerAccount();
    bare.sections = { QStringLiteral("home"), QStringLiteral("chat") };
    home = open(bare);
    EXPECT_TRUE(home->findChildren<QuickAccessTile *>().isEmpty());
}

// An answer tells the page its conversation and the history list loads again.
TEST_F(HomeTest, AnAnswerReloadsTheConversationList)
{
    server.on("GET", "/assistant/conversations", FakeResponse::json(200, "[]"));
    // No history sheet is open here, so this subscription is what makes the list load. That gives
    // request 1; the answer with "conv-9" must bring request 2.
    Subscription list = container->watch(conversationsListProvider, [](const auto &) {});
    AssistantHome *home = open();
    ASSERT_TRUE(spinUntil([&] { return server.requestsTo("GET", "/assistant/conversations").size() == 1; }));
    server.enqueue(reply("Hola.", "[]", false, "conv-9"));
    home->chat()->send(QStringLiteral("Hola"));
    ASSERT_TRUE(spinUntil([&] { return server.requestsTo("GET", "/assistant/conversations").size() == 2; }));
    EXPECT_EQ(home->conversation(), QStringLiteral("conv-9"));
    // Learning the id of the conversation must not replace the chat section; a changed key would
    // mean the user's running chat was rebuilt.
    EXPECT_EQ(home->chatKey(), 0);
}

// The history sheet through a test content: a choice replaces the chat (also the open one again), a
// deletion of the open conversation or of all starts a new one, another deletion changes nothing.
class HistoryTest : public HomeTest
{
protected:
    std::vector<Override> extraOverrides() override
    {
        // The test content keeps what the sheet hands over: the open conversation in openGiven and
        // the two callbacks in fields, so that a test can choose or delete without the real list.
        return { overrideWithValue(historyContentProvider,
            HistoryContentFactory([this](ProviderContainer &, std::optional<QString> open,
                                      std::function<void(std::optional<QString>)> choose,
                                      std::function<void(std::optional<QString>)> deleted) {
                openGiven = open;
                this->choose = std::move(choose);
                this->deleted = std::move(deleted);
                auto *content = new QLabel(QStringLiteral("Historial de prueba"));
                content->setObjectName(QStringLiteral("testHistory"));
                return static_cast<QWidget *>(content);
            })) };
    }
    void openSheet(AssistantHome *home)
    {
        QTest::mouseClick(home->historyButton(), Qt::LeftButton);
        clock.advance(400ms);
        ASSERT_NE(root->findChild<QLabel *>(QStringLiteral("testHistory")), nullptr);
    }
    // The key is taken before the choice, since its change is the sign that a new section is in
    // place. The clock must move for the sheet to finish, and the new section is idle only once
    // its history has loaded.
    void chooseAndSettle(AssistantHome *home, std::optional<QString> id)
    {
        const int key = home->chatKey();
        choose(std::move(id));
        clock.advance(400ms);
        ASSERT_TRUE(spinUntil([&] { return home->chatKey() != key && !home->chat()->isBusy(); }));
        drainEvents();
    }

    std::optional<QString> openGiven;
    std::function<void(std::optional<QString>)> choose;
    std::function<void(std::optional<QString>)> deleted;
};

TEST_F(HistoryTest, ChoicesAndDeletions)
{
    server.on("GET", "/assistant/conversations/conv-2/messages",
        FakeResponse::json(
            200, "[{\"role\":\"user\",\"text\":\"Hola\"},{\"role\":\"assistant\",\"text\":\"¡Hola!\"}]"));
    AssistantHome *home = open();
    openSheet(home);
    EXPECT_EQ(openGiven, std::nullopt);
    chooseAndSettle(home, QStringLiteral("conv-2"));
    EXPECT_EQ(home->chatKey(), 1);
    EXPECT_EQ(home->conversation(), QStringLiteral("conv-2"));
    EXPECT_EQ(home->chat()->bubbles().size(), 2u);

    // The open conversation chosen again: a fresh section loads its history again.
    openSheet(home);
    EXPECT_EQ(openGiven, QStringLiteral("conv-2"));
    // A QPointer turns null when its object is destroyed. Comparing plain addresses could mislead,
    // as a new section may be given the address of the old one.
    QPointer<ChatSection> before = home->chat();
    chooseAndSettle(home, QStringLiteral("conv-2"));
    EXPECT_EQ(home->chatKey(), 2);
    EXPECT_TRUE(before.isNull()); // replaced by a fresh section
    EXPECT_EQ(server.requestsTo("GET", "/assistant/conversations/conv-2/messages").size(), 2u);

    // Deletions while the sheet is open.
    openSheet(home);
    // Deletions act at once, without moving the clock. "conv-7" is not open, so the key stays 2;
    // "conv-2" is open, so the key becomes 3 and the chat is empty.
    deleted(QStringLiteral("conv-7"));
    EXPECT_EQ(home->chatKey(), 2);
    deleted(QStringLiteral("conv-2"));
    EXPECT_EQ(home->chatKey(), 3);
    EXPECT_EQ(home->conversation(), std::nullopt);
    EXPECT_TRUE(home->chat()->showsEmptyForm());
    // nullopt means all conversations were deleted. It starts a new chat even though the open one
    // is already new and has no id, so the key goes from 3 to 4.
    deleted(std::nullopt);
    EXPECT_EQ(home->chatKey(), 4);

    // Closed without a choice (Escape): nothing changes.
    QTest::keyClick(root->findChild<QLabel *>(QStringLiteral("testHistory")), Qt::Key_Escape);
    clock.advance(400ms);
    drainEvents();
    EXPECT_EQ(home->chatKey(), 4);
}

// The bar on its own: timers when a notice is displaced.
class BarTest : public HomeTest
{
protected:
    // Shows a bar without the page around it and waits for the service's list, loaded or failed.
    // The notices route must therefore be set before this call.
    SmartNoticeBar *bar()
    {
        auto *b = show(new SmartNoticeBar(*container));
        spinUntil([&] { return !container->read(smartNoticesProvider).isLoading(); }, 3000);
        return b;
    }
    static SmartNotice local(const char *key, NoticePriority p, bool autoDismiss)
    {
        // The values are given by position, with autoDismiss in fifth place between two other
        // bools. Reordering the fields of SmartNotice could change their meaning here without a
        // compile error.
        return SmartNotice { QString::fromLatin1(key), p, QStringLiteral("Aviso"), false, autoDismiss,
            false };
    }
};

// The displacing notice has no timer, so the tip's goes on running while it is hidden: 3 s shown
// plus 4 s behind the other make 7 s. The tip is then dismissed on the service without having come
// back, and the local callback, meant for local notices, is not called.
TEST_F(BarTest, ANoticeDisplacedByOneThatStaysKeepsItsTimer)
{
    server.on("GET", "/assistant/notices", notices(R"({"key":"tip","priority":"info","text":"Consejo."})"));
    SmartNoticeBar *b = bar();
    ASSERT_EQ(b->shownNotice()->key, QStringLiteral("tip"));
    clock.advance(3s);
    std::vector<QString> closedLocal;
    b->setOnDismissLocal([&](const SmartNotice &n) { closedLocal.push_back(n.key); });
    b->setLocalNotices({ local("local:stay", NoticePriority::critical, false) });
    EXPECT_EQ(b->shownNotice()->key, QStringLiteral("local:stay"));
    clock.advance(4s); // 7 s after the tip came up
    ASSERT_TRUE(spinUntil([&] { return !dismissed().empty(); }));
    EXPECT_EQ(dismissed(), std::vector<QByteArray> { "/assistant/notices/tip/dismiss" });
    EXPECT_EQ(b->shownNotice()->key, QStringLiteral("local:stay"));
    EXPECT_TRUE(closedLocal.empty());
}

// Here the displacing notice needs the timer for itself. On the clock: the tip appears at 0 s, the
// urgent one takes over at 3 s and closes at 10 s, and the tip starts again and closes at 17 s,
// not at 7 s.
TEST_F(BarTest, ANoticeDisplacedByOneThatClosesGetsAFreshTimer)
{
    server.on("GET", "/assistant/notices", notices(R"({"key":"tip","priority":"info","text":"Consejo."})"));
    SmartNoticeBar *b = bar();
    clock.advance(3s);
    b->setLocalNotices({ local("local:urgent", NoticePriority::critical, true) });
    EXPECT_EQ(b->timerKey(), QStringLiteral("local:urgent"));
    clock.advance(7s); // the urgent one closes; the tip comes back with 7 s of its own
    EXPECT_EQ(b->shownNotice()->key, QStringLiteral("tip"));
    clock.advance(6s);
    // This is second 16. Pending events are worked off first, so that a dismissal sent too early
    // would be recorded before the check for none.
    drainEvents();
    EXPECT_TRUE(dismissed().empty());
    clock.advance(1s);
    ASSERT_TRUE(spinUntil([&] { return !dismissed().empty(); }));
    EXPECT_EQ(b->shownNotice(), std::nullopt);
}

TEST_F(BarTest, AFailedListLeavesTheLocalNotices)
{
    server.on("GET", "/assistant/notices", FakeResponse::error(500, "server_unavailable", "Sin servicio."));
    SmartNoticeBar *b = bar();
    EXPECT_EQ(b->shownNotice(), std::nullopt);
    // The info notice is first in the list, yet "local:b" is shown: priority goes before order.
    b->setLocalNotices({ local("local:a", NoticePriority::info, false),
        local("local:b", NoticePriority::important, false) });
    EXPECT_EQ(b->shownNotice()->key, QStringLiteral("local:b"));
    EXPECT_EQ(b->card()->closeButton()->toolTip(), QStringLiteral("Cerrar aviso"));
}

} // namespace

namespace {

// A service key that cannot be one path segment is hidden here but not dismissed.
TEST_F(BarTest, AKeyThatIsNoSegmentIsNotDismissed)
{
    server.on("GET", "/assistant/notices",
        notices(R"({"key":"..","priority":"info","text":"Uno."},{"key":".","priority":"info","text":"Dos."},)"
                R"({"key":"","priority":"info","text":"Tres."})"));
    SmartNoticeBar *b = bar();
    // Closing each notice must bring up the next, in list order. The last key is compared with a
    // null QString, which Qt treats as equal to an empty one.
    for (const QString &key : { QStringLiteral(".."), QStringLiteral("."), QString() }) {
        ASSERT_TRUE(b->shownNotice().has_value());
        EXPECT_EQ(b->shownNotice()->key, key);
        QTest::mouseClick(b->card()->closeButton(), Qt::LeftButton);
    }
    EXPECT_EQ(b->shownNotice(), std::nullopt);
    // Without this a dismissal still on its way could be missed and the check below would pass too
    // easily.
    drainEvents();
    EXPECT_TRUE(dismissed().empty());
}

} // namespace
