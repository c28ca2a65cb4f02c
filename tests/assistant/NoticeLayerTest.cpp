// The notice layer over a shell: its first-frame setup, where its overlay sits, the toasts one after
// another, following a notice, and a bad answer from the service.
#include "NoticeLayerFixture.h"

#include "features/welcome/presentation/KivoWelcomeOverlay.h"
#include "features/welcome/presentation/WelcomeCard.h"

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

namespace {

// Runs NoticeLayer in a real window while the test moves the clock and scripts the service's
// answers. mount() stops before the first frame and mountReady() lets it pass, which is when the
// layer sets the stage and starts the watcher. Notices then come from the controller or from the
// watcher's checks, and the layer shows the front of the queue as a toast once any greeting is
// over. Tables that need a fresh state drop the window first and then build a new container, whose
// shell controller needs a watch of its own.
constexpr auto entrance = 420ms;
// A click or a time-out starts the exit; the notice stays queued until this has passed.
constexpr auto exitTime = 220ms;

// The id goes into the body, the title and the server id, so n1 gives "Cuerpo n1" and "Aviso n1".
// Having a server id is what makes following the notice post a read.
NoticePtr serviceNotice(const char *id, MascotEvent kind = MascotEvent::meeting)
{
    return makeNotice(kind, QStringLiteral("Cuerpo %1").arg(QLatin1String(id)), QStringLiteral("Aviso %1").arg(QLatin1String(id)),
        QString::fromLatin1(id));
}

TEST_F(LayerTest, FirstFrameSetupPerAccount)
{
    struct Row
    {
        const char *who;
        Account account;
        const char *kind;
        AssistantStage stage;
        bool work, messages;
    };
    // The messages flag is not the same as having a place to show them: on the desktop a
    // first-release account gets true, though its message item is hidden.
    const Row rows[] = {
        { "owner", companyOwner(), "desktop", AssistantStage::welcome, true, true },
        { "viewer", companyViewer(), "desktop", AssistantStage::welcome, true, false },
        { "personal", personalUser(), "desktop", AssistantStage::inApp, false, false },
        // The floating assistant's full window: no second greeting.
        { "first release", firstReleaseOwner(), "desktop", AssistantStage::inApp, true, true },
        // Another kind of client: no welcome; a first-release account there leaves the messages out.
        { "first release elsewhere", firstReleaseOwner(), "phone", AssistantStage::inApp, true, false },
        { "owner elsewhere", companyOwner(), "phone", AssistantStage::inApp, true, true },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.who);
        root.reset();
        keep.reset();
        // overrides() puts clientKind into the new container, so it has to be set before the next
        // line.
        clientKind = QString::fromLatin1(row.kind);
        container = std::make_unique<ProviderContainer>(overrides());
        shellKeep.emplace(container->watch(shellControllerProvider, [](const ShellState &) { }));
        controller()->openCompact(); // a stage the layer must replace
        mountReady(row.account);
        EXPECT_TRUE(layer->isReady());
        EXPECT_TRUE(controller()->inAppMode());
        EXPECT_EQ(state().stage, row.stage);
        EXPECT_EQ(layer->welcome() != nullptr, row.stage == AssistantStage::welcome);
        EXPECT_TRUE(watcher()->running());
        EXPECT_EQ(watcher()->work(), row.work);
        EXPECT_EQ(watcher()->messages(), row.messages);
        settle(1);
        root.reset();
        drainEvents();
        shellKeep.reset();
    }
}

TEST_F(LayerTest, NothingIsDrawnBeforeTheFirstFrame)
{
    // The notice is queued before the layer exists, so the layer has something it could draw too
    // early.
    controller()->useInApp(false);
    controller()->notify(serviceNotice("n1"), KivoSound::meeting);
    ASSERT_EQ(state().queue.size(), 1u);
    mount(companyOwner());
    EXPECT_FALSE(layer->isReady());
    EXPECT_FALSE(layer->toast());
    EXPECT_FALSE(layer->welcome());
    // The shell child as the sole direct child proves that no overlay widget has been created, not
    // just that none is visible.
    EXPECT_EQ(layer->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly), QList<QWidget *> { shellChild });
    EXPECT_EQ(server.requestCount(), 0) << "the watcher waits for the frame too";
    EXPECT_FALSE(watcher()->running());
    advance(0ms);
    // The owner is greeted first; the waiting notice follows the greeting.
    EXPECT_TRUE(layer->welcome());
    EXPECT_EQ(state().queue.size(), 1u);
    advance(KivoWelcomeOverlay::entryDuration);
    layer->welcome()->card()->closeButton()->click();
    advance(KivoWelcomeOverlay::exitDuration);
    EXPECT_EQ(state().stage, AssistantStage::inApp);
    ASSERT_TRUE(layer->toast());
    EXPECT_EQ(layer->toast()->notice(), state().queue.front());
}

TEST_F(LayerTest, ALayerHiddenBeforeItsFirstFrameSetsUpWhenShownAgain)
{
    mount(personalUser());
    // The first frame comes due while the layer is hidden. It must not set anything up then, and
    // showing the layer has to start the wait for a frame again, or it would never become ready.
    layer->hide();
    advance(0ms);
    EXPECT_FALSE(layer->isReady());
    EXPECT_FALSE(controller()->inAppMode());
    layer->show();
    advance(0ms);
    EXPECT_TRUE(layer->isReady());
    EXPECT_TRUE(controller()->inAppMode());
}

TEST_F(LayerTest, APersonalAccountIsNotGreetedAndOnlyItsNotificationsAreAsked)
{
    mountReady(personalUser());
    EXPECT_FALSE(layer->welcome());
    settle(1);
    // Thirty seconds bring the second check. The exact list after both shows that a personal
    // account sends no task or message request.
    advance(30s);
    settle(2);
    EXPECT_EQ(paths(), (QList<QByteArray> { "GET /notifications", "GET /notifications" }));
}

TEST_F(LayerTest, WhereTheOverlaySits)
{
    struct Row
    {
        int width;
        bool welcome;
        QRect box; // left, top, width, height of the drawn greeting or card
    };
    // The window is 800 high; the toast's card is as high as its text needs.
    const Row rows[] = {
        { 640, false, QRect(640 - 16 - 356, -1, 356, -1) },
        { 639, false, QRect(639 - 16 - 356, -1, 356, -1) },
        { 1200, false, QRect(1200 - 16 - 356, -1, 356, -1) },
        { 640, true, QRect(640 - 16 - 428, 800 - 16 - 216, 428, 216) },
        { 639, true, QRect(639 - 16 - 428, 800 - 88 - 216, 428, 216) },
        { 1200, true, QRect(1200 - 16 - 428, 800 - 16 - 216, 428, 216) },
        // Narrower than the greeting: it takes the box, 16 from both sides.
        { 420, true, QRect(16, 800 - 88 - 216, 420 - 32, 216) },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.width << (row.welcome ? " welcome" : " toast"));
        root.reset();
        keep.reset();
        container = std::make_unique<ProviderContainer>(overrides());
        shellKeep.emplace(container->watch(shellControllerProvider, [](const ShellState &) { }));
        mountReady(companyOwner(), QSize(row.width, 800));
        const bool narrow = row.width < 640;
        // From 640 up the overlay sits 16 above the bottom, below that 88. For the greeting, 216
        // high, this gives a top of 800 - 16 - 216 = 568 at width 640 and 800 - 88 - 216 = 496 at
        // 639.
        const int bottom = narrow ? 88 : 16;
        // The owner is greeted on the first frame, and a toast waits for that to end.
        if (!row.welcome)
            controller()->welcomeFinished();
        // A narrow window gives the overlay the whole width between the two margins. A wide one
        // gives it a box as wide as the toast's card or the greeting: at 640 the left edge is 268
        // for the card and 196 for the greeting.
        EXPECT_EQ(layer->overlayBox().left(), narrow ? 16 : row.box.left());
        // The extra 1 is QRect's: right() and bottom() name the last pixel inside, so a width of
        // 640 with a margin of 16 gives 623.
        EXPECT_EQ(layer->overlayBox().right(), row.width - 16 - 1);
        EXPECT_EQ(layer->overlayBox().bottom(), 800 - bottom - 1);
        if (row.welcome) {
            ASSERT_TRUE(layer->welcome());
            EXPECT_EQ(layer->welcome()->geometry(), row.box);
            continue;
        }
        controller()->notify(serviceNotice("n1"), KivoSound::meeting);
        ASSERT_TRUE(layer->toast());
        const QRect card = cardFrame();
        EXPECT_EQ(card.left(), row.box.left());
        EXPECT_EQ(card.width(), row.box.width());
        EXPECT_EQ(card.right(), row.width - 16 - 1);
        EXPECT_EQ(card.bottom(), 800 - bottom - 1);
        EXPECT_GT(card.height(), 60);
        EXPECT_EQ(layer->toast()->height(), layer->toast()->heightForWidth(layer->toast()->width()));
    }
}

TEST_F(LayerTest, CrossingSixHundredFortyKeepsTheToastAndItsTime)
{
    mountReady(personalUser());
    controller()->notify(serviceNotice("n1"), KivoSound::meeting);
    QPointer<NoticeToast> toast = layer->toast();
    ASSERT_TRUE(toast);
    advance(entrance + 5000ms);
    // What the signed-in screen does when the window gets narrow: a new shell in the same layer.
    root->resize(639, 800);
    // replaceChild hands the old shell back to the caller, who deletes it.
    delete layer->replaceChild(new QWidget);
    drainEvents();
    EXPECT_EQ(layer->toast(), toast.data());
    EXPECT_EQ(cardFrame().bottom(), 800 - 88 - 1);
    EXPECT_EQ(cardFrame().right(), 639 - 16 - 1);
    EXPECT_TRUE(layer->toast()->geometry().intersects(layer->child()->geometry()));
    // Among siblings the later child is drawn on top, and the new shell overlaps the toast, so its
    // place in the list matters.
    EXPECT_GT(layer->children().indexOf(toast.data()), layer->children().indexOf(layer->child()))
        << "the toast stays over the new shell";
    // Its 8 s run on from where they were.
    advance(2999ms);
    // 5000 ms before the swap and 2999 after it make 7999, so a time restarted by the swap would
    // fail the next step.
    EXPECT_FALSE(card()->isLeaving());
    advance(1ms);
    EXPECT_TRUE(card()->isLeaving());
}

TEST_F(LayerTest, TwoNoticesShowOneAfterTheOtherEachForItsOwnEightSeconds)
{
    mountReady(personalUser());
    const NoticePtr first = serviceNotice("n1");
    const NoticePtr second = serviceNotice("n2", MascotEvent::reminder);
    controller()->notify(first, KivoSound::meeting);
    // Both are queued at the same moment but one toast is shown; the second waits without using up
    // its time.
    controller()->notify(second, KivoSound::meeting);
    QPointer<NoticeToast> a = layer->toast();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->notice(), first);
    advance(entrance + 7999ms);
    // A change of the state meanwhile (a third notice) keeps the toast and its time.
    controller()->notify(serviceNotice("n3"), KivoSound::meeting);
    EXPECT_EQ(layer->toast(), a.data());
    EXPECT_FALSE(card()->isLeaving());
    advance(1ms);
    EXPECT_TRUE(card()->isLeaving());
    // Its time-out removes it from inside its own callback: it goes once that event is over.
    scheduler.advance(exitTime);
    // scheduler.advance() is used in place of advance(), which would also drain events and could
    // delete the toast before this check.
    EXPECT_TRUE(a);
    EXPECT_TRUE(a->isHidden());
    // Runs the pending deferred deletion, which is what the hidden toast is waiting for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(a);
    QPointer<NoticeToast> b = layer->toast();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->notice(), second);
    EXPECT_EQ(state().queue.size(), 2u);
    // The second toast appeared when the first went, so its own entrance and 8 s are counted from
    // there. The third is still queued behind it.
    advance(entrance + 7999ms);
    EXPECT_EQ(layer->toast(), b.data());
    EXPECT_FALSE(card()->isLeaving());
    advance(1ms + exitTime);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(b);
    ASSERT_TRUE(layer->toast());
    EXPECT_EQ(state().queue.size(), 1u);
}

TEST_F(LayerTest, FollowingANoticeMovesTheShell)
{
    struct Row
    {
        const char *who;
        Account account;
        MascotEvent kind;
        const char *item; // "" : no "Ver"
    };
    const Row rows[] = {
        { "owner task", companyOwner(), MascotEvent::task, "tasks.mine" },
        { "owner meeting", companyOwner(), MascotEvent::meeting, "meetings.next" },
        { "owner message", companyOwner(), MascotEvent::message, "messages.inbox" },
        { "owner reminder", companyOwner(), MascotEvent::reminder, "personal.reminders" },
        { "viewer warning", companyViewer(), MascotEvent::warning, "tasks.priority" },
        { "personal reminder", personalUser(), MascotEvent::reminder, "personal.reminders" },
        { "platform reminder", platformStaff(), MascotEvent::reminder, "" },
    };
    server.on("POST", "/notifications/*", FakeResponse::json(200, "{}"));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.who);
        root.reset();
        keep.reset();
        shellKeep.reset();
        container = std::make_unique<ProviderContainer>(overrides());
        shellKeep.emplace(container->watch(shellControllerProvider, [](const ShellState &) { }));
        mountReady(row.account);
        if (state().stage == AssistantStage::welcome)
            controller()->welcomeFinished();
        server.clearRequests();
        controller()->notify(serviceNotice("n7", row.kind), KivoSound::meeting);
        advance(entrance);
        ASSERT_TRUE(card());
        if (!*row.item) {
            EXPECT_FALSE(card()->viewButton());
            continue;
        }
        ASSERT_TRUE(card()->viewButton());
        card()->viewButton()->click();
        advance(exitTime);
        // By the end of the exit the shell has moved and the notice has left the queue. The read
        // post may still be on its way, so it is waited for below.
        EXPECT_EQ(shellItem(), QString::fromLatin1(row.item));
        EXPECT_TRUE(state().queue.empty());
        EXPECT_FALSE(layer->toast());
        EXPECT_TRUE(spinUntil([&] { return !server.requestsTo("POST", "/notifications/n7/read").empty(); }));
    }
}

TEST_F(LayerTest, ANoticeWithoutAVisibleTargetGetsNoVer)
{
    mountReady(personalUser());
    // This personal account has the calendar section but sees no meeting item, so there is nowhere
    // to go, and without a server id there is nothing to snooze. The close button is the one that
    // remains.
    controller()->notify(makeNotice(MascotEvent::meeting, QStringLiteral("Revisión")), KivoSound::meeting);
    ASSERT_TRUE(card());
    EXPECT_FALSE(card()->viewButton());
    EXPECT_FALSE(card()->snoozeButton());
    EXPECT_TRUE(card()->closeButton());
}

TEST_F(LayerTest, SeeActivitiesEndsTheWelcomeAndFollowsTheFirstTaskItem)
{
    struct Row
    {
        const char *who;
        Account account;
        const char *item;
    };
    const Row rows[] = {
        { "owner", companyOwner(), "tasks.mine" },
        { "viewer", companyViewer(), "tasks.pending" },
        // None of the three is visible: the greeting ends and the shell stays where it is.
        { "platform", platformStaff(), "" },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.who);
        root.reset();
        keep.reset();
        shellKeep.reset();
        container = std::make_unique<ProviderContainer>(overrides());
        shellKeep.emplace(container->watch(shellControllerProvider, [](const ShellState &) { }));
        mountReady(row.account);
        ASSERT_TRUE(layer->welcome());
        advance(KivoWelcomeOverlay::entryDuration);
        // Remembers where the shell stood, which is the expected result when no task item is
        // visible.
        const QString before = shellItem();
        layer->welcome()->card()->activitiesButton()->click();
        advance(KivoWelcomeOverlay::exitDuration);
        EXPECT_EQ(state().stage, AssistantStage::inApp);
        EXPECT_FALSE(layer->welcome());
        EXPECT_EQ(shellItem(), *row.item ? QString::fromLatin1(row.item) : before);
    }
}

TEST_F(LayerTest, DisposingTheLayerLeavesInAppModeOnUntilTheFullWindowCloses)
{
    mountReady(personalUser());
    root.reset();
    drainEvents();
    // The mode belongs to the controller, not to the layer: a notice that arrives with no layer
    // still leaves the stage at inApp.
    EXPECT_TRUE(controller()->inAppMode());
    controller()->notify(serviceNotice("n1"), KivoSound::meeting);
    EXPECT_EQ(state().stage, AssistantStage::inApp);
    controller()->closeFull();
    EXPECT_FALSE(controller()->inAppMode());
    // Once the mode is off, the notice that is still queued brings up the notice stage.
    EXPECT_EQ(state().stage, AssistantStage::notice);
    // Nothing watches the watcher any more: it is gone with its timer.
    container->flushReleases();
    EXPECT_FALSE(container->exists(noticeWatcherProvider));
}

TEST_F(LayerTest, ABadNotificationsAnswerGivesNoToastAndTheNextGoodOneDoes)
{
    const std::pair<const char *, FakeResponse> bad[] = {
        { "a notification without title", FakeResponse::json(200, R"([{"id":"n1","kind":"meeting","body":"x"}])") },
        { "not JSON", FakeResponse::json(200, "[{\"id\":") },
        { "an object", FakeResponse::json(200, R"({"id":"n1"})") },
        { "a failure", FakeResponse::error(500, "server_error", "Fallo") },
    };
    for (const auto &[name, answer] : bad) {
        SCOPED_TRACE(name);
        root.reset();
        keep.reset();
        shellKeep.reset();
        container = std::make_unique<ProviderContainer>(overrides());
        shellKeep.emplace(container->watch(shellControllerProvider, [](const ShellState &) { }));
        // The good answer is ready behind the failure: the entry in fail takes precedence for its
        // path, and clearing it lets this list through.
        service.notices = { Service::notice("n1", "meeting", "Reunión", "A las 10") };
        service.fail["/notifications"] = answer;
        mountReady(personalUser());
        // A check that ended badly still counts as completed, so this wait can end.
        settle(1);
        EXPECT_FALSE(layer->toast());
        EXPECT_TRUE(state().queue.empty());
        service.fail.clear();
        // The next check comes within the same 30 s as after a good answer. The bad one must not
        // have marked n1 as seen, or no toast would follow.
        advance(30s);
        settle(2);
        ASSERT_TRUE(layer->toast());
        EXPECT_EQ(layer->toast()->notice()->serverId, QStringLiteral("n1"));
    }
}

} // namespace
