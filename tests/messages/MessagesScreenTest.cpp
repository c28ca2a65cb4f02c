/*
 * Runs the messages screen, a thread by itself and a conversation list by itself against a fake
 * server, with widgets that are really shown and clicked. The fixture's routes read their answers
 * from its members when a request comes in, so a test changes what the next load brings by
 * assigning a member. Threads poll on the scheduler's clock, which moves only when a test or a
 * helper advances it. The helpers therefore come in two kinds: settle() and quiet() let pending
 * work finish, and pollUntil() makes time pass. Widgets hang from the root, which is taken down
 * before the container they use.
 */
#include "../teamwork/TeamworkFixture.h"
#include "FakeFileDialogs.h"
#include "GradientPage.h"
#include "TextLines.h"

#include "core/motion/MotionSettings.h"
#include "core/platform/FileAccess.h"
#include "core/platform/SystemFileAccess.h"
#include "core/theme/TextStyles.h"
#include "core/theme/AppTheme.h"
#include "core/widgets/CrossFadeStack.h"
#include "core/widgets/SnackBarHost.h"
#include "core/widgets/SystemBack.h"
#include "features/companion/presentation/ClampedText.h"
#include "features/companion/presentation/MascotEmptyState.h"
#include "features/companion/presentation/ScreenError.h"
#include "features/messages/application/ThreadController.h"
#include "features/messages/presentation/ConversationList.h"
#include "features/messages/presentation/MessagePhotos.h"
#include "features/messages/presentation/MessagesScreen.h"
#include "features/messages/presentation/ThreadListModel.h"
#include "features/messages/presentation/ThreadView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

namespace {

// With no last message given, the field is a JSON null, as for somebody not yet written to. The
// role is fixed to "employee", which the test of the filtered list relies on.
Json conversationJson(const std::string &id, const std::string &name, int unread, Json last = nullptr)
{
    return { { "person_id", id }, { "display_name", name }, { "last_message", last }, { "unread", unread },
        { "role", "employee" } };
}

// An unread message has no "read_at" at all, rather than a null one. The times are fixed, so the
// time lines do not depend on the day the test runs.
Json messageJson(const std::string &id, const std::string &body, bool mine, bool read, bool photo = false)
{
    Json m = { { "id", id }, { "body", body }, { "created_at", "2026-12-16T09:05:00" }, { "mine", mine },
        { "has_photo", photo } };
    if (read)
        m["read_at"] = "2026-12-16T09:06:00";
    return m;
}

// Encodes a picture of one colour as a real PNG, for the case that has to get through decoding.
QByteArray pngBytes(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Holds the answers the fake server gives, the root window and the last screen and thread opened.
// The two pointers do not own anything: the root does, or the page a test moves a thread to. A
// test that deletes one and goes on has to clear or replace its pointer.
class MessagesTest : public TeamworkTest
{
protected:
    void SetUp() override
    {
        // The base comes first: the container and the server used below are its own. The window is
        // shown and made active because typing and focus need that.
        TeamworkTest::SetUp();
        root = std::make_unique<QWidget>();
        container->attachTo(root.get());
        root->resize(1000, 720);
        root->show();
        QApplication::setActiveWindow(root.get());
        server.on("GET", "/messages/unread", FakeResponse::json(200, R"({"unread":0})"));
        // One route serves the conversations, the histories and the pictures, told apart by path.
        // The answers are looked up when the request comes in, not copied here, so a test can
        // change them while a thread is open.
        server.on("GET", "/messages/*", [this](const RecordedRequest &r) {
            if (r.path() == "/messages/conversations")
                return conversations;
            if (r.path() == "/messages/unread")
                return FakeResponse::json(200, R"({"unread":0})");
            // What is left after the named paths and the histories counts as the download of a
            // picture.
            return r.path().startsWith("/messages/with/") ? history : photo;
        });
        // Uploads get the answer a test can set. Other posts under a person, such as the one that
        // marks messages read, simply succeed.
        server.on("POST", "/messages/with/*", [this](const RecordedRequest &r) {
            return r.path().endsWith("/photo") ? upload : FakeResponse::json(200, "{}");
        });
        server.on("POST", "/messages", [this](const RecordedRequest &) { return sendAnswer; });
    }
    void TearDown() override
    {
        // The snack bar is reached through the root, so it is cleared while the root exists. The
        // root then takes the screens with it before the base takes down what they were using.
        SnackBarHost::of(root.get())->clear();
        root.reset();
        TeamworkTest::TearDown();
    }
    std::vector<Override> overrides() override
    {
        // Added to the base's overrides. Threads count the application as visible whatever the
        // window does, and files are really read from disk while the choice of file comes from the
        // fake dialogs.
        auto o = TeamworkTest::overrides();
        o.push_back(overrideWithValue(appVisibleProvider, std::function<bool()>([] { return true; })));
        o.push_back(overrideWithValue(fileAccessProvider, std::shared_ptr<FileAccess>(std::make_shared<SystemFileAccess>(dialogs))));
        return o;
    }
    void setConversations(const Json &j) { conversations = FakeResponse::json(200, encodeJson(j)); }
    void setHistory(const Json &j) { history = FakeResponse::json(200, encodeJson(j)); }
    void settle()
    {
        // Objects waiting for deletion go first, since ordinary event processing may leave them.
        // The clock then moves by one millisecond for work put off to the next tick, and the
        // events that this causes are handled too.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        drainEvents();
        scheduler.advance(1ms);
        drainEvents();
    }
    int historyRequests() const
    {
        int n = 0;
        // The method is checked along with the path, because the posts that mark messages read or
        // upload a picture share the prefix.
        for (const RecordedRequest &r : server.requests())
            n += r.method == "GET" && r.path().startsWith("/messages/with/") ? 1 : 0;
        return n;
    }
    // Moves the clock one poll on at a time until done holds. It moves again only once the load the
    // last tick started has been asked and answered (done, or a short wait): the request's time-out
    // runs on the same clock, and moving it while the answer travels would time the request out.
    bool pollUntil(const std::function<bool()> &done)
    {
        return spinUntil([&] {
            const int asked = historyRequests();
            scheduler.advance(ThreadController::pollInterval);
            // The first wait is for the request to go out, the second for its answer to take
            // effect. Both end after their time even when nothing came, so a tick that starts no
            // load leads to another tick instead of a hang.
            if (spinUntil([&] { return historyRequests() > asked; }, 1000))
                spinUntil(done, 1000);
            return done();
        });
    }
    // Effects come in chains: an answer changes a model, which posts a layout, which posts a
    // repaint. Several rounds through the real event loop and settle() let such a chain run to its
    // end.
    void quiet()
    {
        for (int i = 0; i < 5; ++i) {
            QTest::qWait(0);
            settle();
        }
    }
    MessagesScreen *openScreen(int width, bool unreadOnly = false)
    {
        screen = new MessagesScreen(*container, QStringLiteral("Mensajes"), unreadOnly, root.get());
        screen->setGeometry(0, 0, width, 700);
        screen->show();
        // EXPECT is used because a function that returns a value cannot contain an ASSERT. After a
        // failure here the test goes on with a screen that has no data.
        EXPECT_TRUE(spinUntil([&] { return screen->list()->body()->currentKey() == "conversations-data"; }));
        settle();
        return screen;
    }
    // Shows a thread without the messages screen around it and returns once its history is in
    // place. The answers it should load have to be set before the call.
    ThreadView *openThread(const std::string &id = "u-carla", const std::string &name = "Carla Gómez")
    {
        Conversation c;
        c.personId = QString::fromStdString(id);
        c.displayName = QString::fromStdString(name);
        thread = new ThreadView(*container, c, {}, root.get());
        thread->setGeometry(0, 0, 600, 700);
        thread->show();
        EXPECT_TRUE(spinUntil([&] { return thread->body()->currentKey() == "thread-data"; })) << thread->body()->currentKey().toStdString();
        quiet();
        return thread;
    }
    void clickRow(int row)
    {
        // The click goes to the viewport, which is the widget that gets the mouse in an item view.
        QTest::mouseClick(screen->list()->view()->viewport(), Qt::LeftButton, {}, screen->list()->rowRect(row).center());
        settle();
    }
    std::vector<RecordedRequest> posts(const QByteArray &path) const { return server.requestsTo("POST", path); }
    QString snackText() { return SnackBarHost::of(root.get())->currentMessage(); }
    // Real key presses into the focused field, after removing what was there, so the field holds
    // just the text given.
    void type(const QString &text)
    {
        thread->field()->setFocus();
        thread->field()->clear();
        QTest::keyClicks(thread->field(), text);
    }

    ScopedMotionSettings motion { true };
    // Shared with the file access made in overrides(), so a test can queue the next choice here
    // and look at what was asked.
    std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
    FakeResponse conversations = FakeResponse::json(200, "[]");
    FakeResponse history = FakeResponse::json(200, "[]");
    FakeResponse sendAnswer = FakeResponse::json(200, "{}");
    FakeResponse upload = FakeResponse::json(200, "{}");
    FakeResponse photo = FakeResponse::rawBytes("");
    std::unique_ptr<QWidget> root;
    MessagesScreen *screen = nullptr;
    ThreadView *thread = nullptr;
};

TEST_F(MessagesTest, SevenHundredIsSideBySideNarrowerPushesAPageThatVolverPops)
{
    setConversations(Json::array({ conversationJson("u-carla", "Carla Gómez", 2, "Hola"),
        conversationJson("u-bruno", "Bruno Díaz", 0) }));
    // 700 is the narrowest width that shows the thread beside the list; 699 further down is on the
    // other side of that limit.
    openScreen(700);
    EXPECT_TRUE(screen->isSplit());
    clickRow(1);
    ASSERT_NE(screen->sideThread(), nullptr);
    EXPECT_EQ(screen->sideThread()->conversation().personId, "u-bruno");
    EXPECT_EQ(screen->sideThread()->backButton(), nullptr);
    EXPECT_EQ(screen->list()->model()->selectedId(), QStringLiteral("u-bruno"));
    // Another conversation gets a fresh view with an empty composer.
    screen->sideThread()->field()->setText(QStringLiteral("borrador"));
    clickRow(0);
    settle();
    EXPECT_EQ(screen->sideThread()->conversation().personId, "u-carla");
    EXPECT_TRUE(screen->sideThread()->field()->text().isEmpty());
    delete screen;
    settle();

    openScreen(699);
    EXPECT_FALSE(screen->isSplit());
    clickRow(0);
    ASSERT_NE(screen->pushedThread(), nullptr);
    EXPECT_TRUE(screen->pushedThread()->isVisible());
    // A pushed thread covers the list, so no row stays selected, unlike in the split form above.
    EXPECT_FALSE(screen->selected().has_value());
    ASSERT_NE(screen->pushedThread()->backButton(), nullptr);
    EXPECT_EQ(screen->pushedThread()->backButton()->toolTip(), "Volver");
    QTest::mouseClick(screen->pushedThread()->backButton(), Qt::LeftButton);
    // The page is looked for after the events have run, which gives a deletion put off by the
    // click the time to happen.
    settle();
    EXPECT_EQ(screen->pushedThread(), nullptr);
    EXPECT_TRUE(screen->list()->isVisible());
}

// The system Back leaves a pushed thread first; beside the list there is nothing of the screen's to leave.
TEST_F(MessagesTest, TheSystemBackLeavesAPushedThreadOnly)
{
    setConversations(Json::array({ conversationJson("u-carla", "Carla Gómez", 2, "Hola") }));
    openScreen(699);
    // The result tells whether something on the window took the Back. False leaves it to whoever
    // asked.
    EXPECT_FALSE(offerSystemBack(screen->parentWidget())) << "the list alone has nothing to leave";
    clickRow(0);
    ASSERT_NE(screen->pushedThread(), nullptr);
    EXPECT_TRUE(offerSystemBack(screen->parentWidget()));
    settle();
    EXPECT_EQ(screen->pushedThread(), nullptr);
    EXPECT_TRUE(screen->list()->isVisible());
    EXPECT_FALSE(offerSystemBack(screen->parentWidget()));
    delete screen;
    settle();

    openScreen(700);
    clickRow(0);
    ASSERT_NE(screen->sideThread(), nullptr);
    // The same click as in the narrow screen, but the thread stands beside the list: Back is
    // refused and the thread has to stay.
    EXPECT_FALSE(offerSystemBack(screen->parentWidget()));
    EXPECT_NE(screen->sideThread(), nullptr);
}

TEST_F(MessagesTest, TheComposerSendsTrimmedTextOnceAndClearsOnlyWhatWentThrough)
{
    openThread();
    // Trimmed, sent once, field cleared.
    type(QStringLiteral("  hola  "));
    QTest::keyClick(thread->field(), Qt::Key_Return);
    // The server counts a request before its answer has travelled back, so the wait is for the
    // empty field as well as for the count.
    ASSERT_TRUE(spinUntil([&] { return posts("/messages").size() == 1 && thread->field()->text().isEmpty(); }));
    EXPECT_EQ(bodyOf(posts("/messages")[0])["body"], "hola");
    // The send is followed by a reload. Letting it end keeps it from running into the next step.
    quiet();
    // Blank: nothing, and not busy.
    type(QStringLiteral("   "));
    QTest::keyClick(thread->field(), Qt::Key_Return);
    quiet();
    EXPECT_EQ(posts("/messages").size(), 1u);
    EXPECT_FALSE(thread->isBusy());
    // Enter while a send runs: nothing more.
    sendAnswer = FakeResponse::hanging();
    type(QStringLiteral("uno"));
    QTest::keyClick(thread->field(), Qt::Key_Return);
    // The answer to this second POST does not come, so the busy state lasts while the checks below
    // look at it.
    ASSERT_TRUE(spinUntil([&] { return posts("/messages").size() == 2; }));
    EXPECT_TRUE(thread->isBusy());
    EXPECT_FALSE(thread->sendButton()->isEnabled());
    EXPECT_FALSE(thread->photoButton()->isEnabled());
    // The field stays open for typing during a send. That is why Enter can still arrive and has to
    // be turned down separately from the disabled button.
    EXPECT_TRUE(thread->field()->isEnabled());
    QTest::keyClick(thread->field(), Qt::Key_Return);
    QTest::mouseClick(thread->sendButton(), Qt::LeftButton);
    quiet();
    EXPECT_EQ(posts("/messages").size(), 2u);
}

TEST_F(MessagesTest, ARefusedSendKeepsTheTextAFailedReloadAfterASendClearsItAndSaysSo)
{
    openThread();
    sendAnswer = FakeResponse::error(403, "forbidden", "No puedes escribir a esta persona.");
    type(QStringLiteral("hola"));
    QTest::mouseClick(thread->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return snackText() == "No puedes escribir a esta persona."; }));
    EXPECT_EQ(thread->field()->text(), "hola");
    EXPECT_FALSE(thread->isBusy());

    // A failure that is no service failure: the fixed text, the busy state ends, the text stays.
    sendAnswer = FakeResponse::json(200, "{}");
    SnackBarHost::of(root.get())->clear();
    // The send now succeeds, but the history that follows it lacks fields. The field still holds
    // the "hola" that was refused.
    history = FakeResponse::json(200, R"([{"id":"m1"}])");
    // The refused attempt reached the server too, so this is 1 and the second click makes it 2.
    const size_t before = posts("/messages").size();
    QTest::mouseClick(thread->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return snackText() == ThreadView::loadFailureText; })) << snackText().toStdString();
    // The message did go out, so the text goes even though the reload failed. Left in place, it
    // could be sent a second time.
    EXPECT_TRUE(thread->field()->text().isEmpty());
    EXPECT_EQ(posts("/messages").size(), before + 1);
    EXPECT_FALSE(thread->isBusy());
}

TEST_F(MessagesTest, PhotoButtonCancelPickFailurePickAndRefusal)
{
    openThread();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("foto.png"));
    // No image at all, on purpose: the upload has to carry these bytes as they are.
    const QByteArray bytes = "not really a picture";
    {
        // The inner block closes the file, and so writes its bytes out, before the upload reads
        // it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Cancelled: nothing.
    dialogs->enqueue(FakeFileDialogs::cancelled());
    QTest::mouseClick(thread->photoButton(), Qt::LeftButton);
    quiet();
    EXPECT_TRUE(posts("/messages/with/u-carla/photo").empty());
    EXPECT_TRUE(snackText().isEmpty());
    ASSERT_EQ(dialogs->requests.size(), 1u);
    // The dialog was asked for once, and for images.
    EXPECT_TRUE(dialogs->requests[0].imageFlag);
    // The file cannot be read.
    dialogs->enqueue(FakeFileDialogs::chosen(dir.filePath(QStringLiteral("missing.png"))));
    // The file chosen was not created, so picking works and reading fails, before there is
    // anything to post.
    QTest::mouseClick(thread->photoButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return snackText() == ThreadView::photoPickFailureText; }));
    EXPECT_TRUE(posts("/messages/with/u-carla/photo").empty());
    SnackBarHost::of(root.get())->clear();
    // Picked: one part "file" with its name and bytes; no check of the content on this side.
    dialogs->enqueue(FakeFileDialogs::chosen(path));
    QTest::mouseClick(thread->photoButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return posts("/messages/with/u-carla/photo").size() == 1; }));
    const QByteArray body = posts("/messages/with/u-carla/photo")[0].body;
    EXPECT_TRUE(body.contains(R"(name="file"; filename="foto.png")")) << body.toStdString();
    EXPECT_TRUE(body.contains(bytes));
    // The photo button is disabled while the thread is busy, and a click on it then would be lost.
    ASSERT_TRUE(spinUntil([&] { return !thread->isBusy(); }));
    // Refused by the service: its message, buttons enabled again.
    upload = FakeResponse::error(422, "invalid_image", "La foto debe ser PNG o JPEG.");
    dialogs->enqueue(FakeFileDialogs::chosen(path));
    QTest::mouseClick(thread->photoButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return snackText() == "La foto debe ser PNG o JPEG."; }, 3000)) << snackText().toStdString();
    EXPECT_TRUE(thread->sendButton()->isEnabled());
    EXPECT_TRUE(thread->photoButton()->isEnabled());
}

TEST_F(MessagesTest, TimeLinesBadgesAndEmptyLists)
{
    const QDateTime now = QDateTime(QDate(2026, 12, 16), QTime(10, 0));
    // Sets the clock to the day of the message, so that 09:05 reads as "Hoy".
    scheduler.setNow(now);
    ChatMessage m;
    m.createdAt = QDateTime(QDate(2026, 12, 16), QTime(9, 5));
    m.mine = true;
    m.read = false;
    EXPECT_EQ(ThreadView::timeLineOf(m), "Hoy, 09:05 · Enviado");
    m.read = true;
    EXPECT_EQ(ThreadView::timeLineOf(m), "Hoy, 09:05 · Leído");
    // A message from the other person shows the time alone: whether it was read is told for one's
    // own messages.
    m.mine = false;
    m.read = false;
    EXPECT_EQ(ThreadView::timeLineOf(m), "Hoy, 09:05");

    setConversations(Json::array({ conversationJson("u-carla", "Carla", 12), conversationJson("u-bruno", "  bruno", 0) }));
    openScreen(900);
    auto *model = screen->list()->model();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(ConversationList::badgeText(12), "12");
    EXPECT_EQ(ConversationList::badgeText(0), "");
    EXPECT_EQ(ConversationList::initialOf(QStringLiteral("  bruno")), "B");
    EXPECT_EQ(ConversationList::initialOf(QStringLiteral("   ")), "?");
    // The letter is an "e" followed by a combining accent, two code units. The initial has to take
    // both and put the letter in capitals; cutting after the first unit would lose the accent.
    EXPECT_EQ(ConversationList::initialOf(QStringLiteral("e\u0301mil")), QStringLiteral("E\u0301"));
    delete screen;
    screen = nullptr;

    // A filter that empties the list, unread-only off.
    ConversationList filtered(*container, QStringLiteral("Chat"), false, std::nullopt,
        [](const Conversation &c) { return c.role == "manager"; }, {}, root.get());
    filtered.resize(300, 500);
    filtered.show();
    // The key is still "conversations-data", because the conversations did arrive. The filter asks
    // for "manager" while both are "employee", so the view with data holds the empty state.
    ASSERT_TRUE(spinUntil([&] { return filtered.body()->currentKey() == "conversations-data"; }));
    ASSERT_NE(filtered.emptyState(), nullptr);
    EXPECT_TRUE(filtered.emptyState()->isVisible());
    EXPECT_EQ(filtered.emptyState()->messageText()->text(), "Aún no hay compañeros");
}

// Letters with tails ("g", "p", "q", "j", commas) keep them: every line of text that the rows and
// the bubbles paint takes its font's whole height, with nothing clipped off above or below.
TEST_F(MessagesTest, RowsAndBubblesPaintEveryLineWhole)
{
    setConversations(Json::array({ conversationJson("u-carla", "Carla Gómez", 2, "¿Te paso la foto del escaparate?"),
        conversationJson("u-pepa", "Pepa Quiroga", 0), conversationJson("u-jorge", "Jorge", 1, "Mañana, a las ocho.") }));
    Json list = Json::array({ messageJson("m1", "¿Pagaste la harina, Jorge?", false, true) });
    list.push_back(messageJson("m2", "Sí; y pagué, ya ves, el pedido grande de galletas de jengibre que"
        " llegó ayer por la tarde junto con las bolsas de papel para la tienda, y pagué también"
        " la leña, el queso, las guindillas y un paquete de grageas para la tarta de Paquita.", true, false));
    setHistory(list);
    openScreen(1000);
    clickRow(0);
    // The thread's list is made once its history has come.
    ASSERT_TRUE(spinUntil([&] { return screen->sideThread() && screen->sideThread()->list(); }));
    quiet();
    struct Row
    {
        const char *name;
        QWidget *painted;
    };
    // An item view paints its rows on its viewport, so that is the widget whose lines are
    // collected.
    const std::vector<Row> rows { { "conversation rows", screen->list()->view()->viewport() },
        { "bubbles", screen->sideThread()->list()->viewport() } };
    for (const Row &r : rows) {
        const TextLines text(r.painted);
        // Guards the loop below, which would pass without a check if no line had been collected.
        EXPECT_GE(text.lines().size(), 4u) << r.name;
        for (const TextLines::Line &l : text.lines())
            EXPECT_EQ(l.cut(), 0) << r.name << ": " << l.text.toStdString() << " line " << l.line.top() << ".."
                                  << l.line.bottom() << " clip " << l.clip.top() << ".." << l.clip.bottom();
    }
    // A body of many lines is as tall as its lines: the time line stands below the last one.
    ThreadListView *view = screen->sideThread()->list();
    const QRect body = view->bodyRect(1);
    const QFontMetricsF fm(textStyle(TextStyle::bodyMedium));
    // The long message needs several lines. At least four line heights make sure that the check
    // below is about a text that wraps.
    EXPECT_GE(body.height(), 4 * fm.height());
    const TextLines text(view->viewport());
    qreal lowest = 0;
    // Takes the lines whose centre lies in the body, which leaves out the time line under it and
    // the other bubble, and keeps the lowest edge among them.
    for (const TextLines::Line &l : text.lines())
        if (body.contains(l.line.center().toPoint()))
            lowest = std::max(lowest, l.line.bottom());
    // QRect::bottom() is one less than the real lower edge. A body from 10 with a height of 80 has
    // a bottom of 89 and an edge at 90.
    EXPECT_LE(lowest, body.bottom() + 1) << "the last line of the body stays inside it";
}

TEST_F(MessagesTest, PhotosThatCannotBeShownSayWhy)
{
    setHistory(Json::array({ messageJson("m1", "", false, true, true) }));
    struct Case
    {
        const char *name;
        FakeResponse answer;
        MessagePhotos::State state;
    };
    // The two failures come from different steps, one from decoding an answer that arrived and one
    // from the download itself, and they end in the same state.
    const Case cases[] = {
        { "picture", FakeResponse::text(200, pngBytes(640, 480), "image/png"), MessagePhotos::State::ready },
        { "undecodable", FakeResponse::text(200, "nada de foto", "image/png"), MessagePhotos::State::failed },
        { "download failed", FakeResponse::error(404, "not_found", "No existe."), MessagePhotos::State::failed },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        photo = c.answer;
        openThread();
        // The entry may not exist yet, so a missing one counts as still loading. The wait ends
        // when the state has settled either way.
        ASSERT_TRUE(spinUntil([&] {
            const auto *p = thread->photos()->find("m1");
            return p && p->state != MessagePhotos::State::loading;
        }));
        EXPECT_EQ(int(thread->photos()->find("m1")->state), int(c.state));
        if (c.state == MessagePhotos::State::ready) {
            // At bubble size, not at the picture's own.
            const QImage &thumb = thread->photos()->find("m1")->thumbnail;
            // The thumbnail's width is in device pixels. At a ratio of 2, one that is 400 wide
            // takes up 200 on the screen, and that is the figure to compare.
            EXPECT_EQ(qRound(thumb.width() / thumb.devicePixelRatio()), MessagePhotos::bubbleWidth);
        }
        delete thread;
        thread = nullptr;
        quiet();
        // The root and the container live on through the loop. Without letting go of this thread's
        // state, the next case could be shown the picture of the one before.
        container->flushReleases();
    }
}

TEST_F(MessagesTest, MalformedAnswersShowTheFixedTextsWithARetry)
{
    conversations = FakeResponse::json(200, R"([{"person_id":"x"}])");
    // Made by hand, because openScreen() waits for the data view and this answer leads to the
    // error view.
    screen = new MessagesScreen(*container, QStringLiteral("Mensajes"), false, root.get());
    screen->setGeometry(0, 0, 900, 700);
    screen->show();
    ASSERT_TRUE(spinUntil([&] { return screen->list()->body()->currentKey() == "conversations-error"; }));
    auto *error = qobject_cast<ScreenError *>(screen->list()->body()->current());
    EXPECT_EQ(error->messageText()->text(), ConversationList::loadFailureText);
    // The good answer is set before the click, since the retry asks again at once.
    setConversations(Json::array({ conversationJson("u-carla", "Carla", 1) }));
    QTest::mouseClick(error->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return screen->list()->body()->currentKey() == "conversations-data"; }));

    history = FakeResponse::json(200, R"([{"id":"m1"}])");
    Conversation c;
    c.personId = "u-carla";
    c.displayName = "Carla";
    // Made by hand for the same reason: openThread() expects the history to load.
    thread = new ThreadView(*container, c, {}, root.get());
    thread->show();
    ASSERT_TRUE(spinUntil([&] { return thread->body()->currentKey() == "thread-error"; }));
    auto *threadError = qobject_cast<ScreenError *>(thread->body()->current());
    EXPECT_EQ(threadError->messageText()->text(), ThreadView::loadFailureText);
    setHistory(Json::array({ messageJson("m1", "hola", true, false) }));
    QTest::mouseClick(threadError->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return thread->body()->currentKey() == "thread-data"; }));
}

TEST_F(MessagesTest, APollWithTheSameThousandMessagesRebuildsNoRowAndKeepsTheScroll)
{
    Json list = Json::array();
    for (int i = 0; i < 1000; ++i)
        list.push_back(messageJson("m" + std::to_string(i), "Mensaje número " + std::to_string(i), i % 2 == 0, true));
    setHistory(list);
    openThread();
    ASSERT_EQ(thread->model()->rowCount(), 1000);
    QScrollBar *bar = thread->list()->verticalScrollBar();
    quiet();
    EXPECT_EQ(bar->value(), bar->maximum()) << "starts at the bottom";
    // Halfway up, so that a jump to either end would be noticed.
    bar->setValue(bar->maximum() / 2);
    const int kept = bar->value();
    // The spies start after the first fill, so what they count was caused by the polls.
    QSignalSpy resets(thread->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(thread->model(), &QAbstractItemModel::dataChanged);
    QSignalSpy inserts(thread->model(), &QAbstractItemModel::rowsInserted);
    const int before = int(server.requestsTo("GET", "/messages/with/u-carla").size());
    ASSERT_TRUE(pollUntil([&] { return int(server.requestsTo("GET", "/messages/with/u-carla").size()) > before; }));
    // The poll above ends as soon as the request is counted. This gives its answer the time to
    // reach the model, where a needless change would show.
    quiet();
    EXPECT_EQ(resets.count() + changes.count() + inserts.count(), 0);
    EXPECT_EQ(bar->value(), kept);

    // A new message while the reader is up in the history: the position holds.
    list.push_back(messageJson("m1000", "Nuevo", false, true));
    setHistory(list);
    ASSERT_TRUE(pollUntil([&] { return thread->model()->rowCount() == 1001; }));
    quiet();
    // The new message has to come in as an added row. A reset would make the view lay out the
    // thousand rows again and could lose the reader's place.
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(bar->value(), kept);
}

// A short thread stands at the bottom, next to the composer, over the page it is shown on, and
// grows upward as messages arrive.
TEST_F(MessagesTest, AShortThreadStandsAtTheBottomOverThePageAndGrowsUpward)
{
    Json list = Json::array({ messageJson("m1", "¿Pagaste la harina?", false, true),
        messageJson("m2", "Sí, ayer por la tarde.", true, true) });
    setHistory(list);
    for (const ThemeMode mode : { ThemeMode::light, ThemeMode::dark }) {
        SCOPED_TRACE(mode == ThemeMode::dark ? "dark" : "light");
        auto *page = new GradientPage(root.get());
        page->setGeometry(root->rect());
        page->show();
        AppTheme::forMode(mode).applyTo(root.get(), false);
        openThread();
        // Moved from the root onto the page, so that the gradient lies behind the thread. The move
        // hides the thread, so it is shown again below.
        thread->setParent(page);
        thread->setGeometry(0, 0, 600, 700);
        thread->show();
        quiet();
        ThreadListView *view = thread->list();
        const int bottom = view->viewport()->mapTo(view, QPoint(0, view->viewport()->height())).y();
        // The bubble's rectangle is relative to the viewport. Moving it by the viewport's offset
        // lets it be compared with the height of the view.
        auto bubbleIn = [&](int row) { return view->bubbleRect(row).translated(view->viewport()->mapTo(view, QPoint(0, 0))); };
        // The last bubble may end up to 10 above the view's lower edge: in a view 600 high, at 590
        // or below.
        EXPECT_GE(bubbleIn(1).bottom(), view->height() - 8 - 2) << "the newest sits on the composer";
        EXPECT_EQ(bottom, view->height());
        EXPECT_GT(bubbleIn(0).top(), view->height() / 2) << "the room left is above the thread";
        // There is nothing to scroll, so the thread stands low by its layout and not because it
        // was scrolled to the end.
        EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);

        const QImage shown = page->shown();
        const QImage bare = page->bare();
        const QPoint origin = view->mapTo(page, QPoint(0, 0));
        // The strip runs from 4 below the top to 4 above the first bubble. With that bubble at 400
        // it is 392 high and its last row is 395.
        EXPECT_EQ(coveredPoints(shown, bare, QRect(origin + QPoint(0, 4), QSize(view->width() - 12, bubbleIn(0).top() - 8))),
            QList<QPoint>())
            << "the page shows above the thread";

        // Done in the last round. The longer history stays set once it has been used, and a round
        // after this one would open with three messages.
        if (mode == ThemeMode::dark) {
            const int secondTop = bubbleIn(1).top();
            Json longer = list;
            longer.push_back(messageJson("m3", "Perfecto, gracias.", false, true));
            setHistory(longer);
            ASSERT_TRUE(pollUntil([&] { return thread->model()->rowCount() == 3; }));
            quiet();
            EXPECT_GE(bubbleIn(2).bottom(), view->height() - 8 - 2) << "the new message takes the bottom";
            EXPECT_LT(bubbleIn(1).top(), secondTop) << "the earlier ones move up";
        }
        // The page owns the thread by now, so both go together and the fixture's pointer is
        // cleared.
        delete page;
        thread = nullptr;
        settle();
    }
}

TEST_F(MessagesTest, InUnreadOnlyTheOpenedConversationLeavesTheListWhileItsThreadStays)
{
    setConversations(Json::array({ conversationJson("u-carla", "Carla", 2, "¿Vienes?") }));
    setHistory(Json::array({ messageJson("m1", "¿Vienes?", false, false) }));
    openScreen(900, true);
    // The thread marks the messages read; the list reloads without the row.
    setConversations(Json::array({ conversationJson("u-carla", "Carla", 0, "¿Vienes?") }));
    // The list without unread messages is already in place, because opening the thread marks them
    // read and makes the list ask again.
    clickRow(0);
    ASSERT_NE(screen->sideThread(), nullptr);
    ASSERT_TRUE(spinUntil([&] { return !posts("/messages/with/u-carla/read").empty(); }));
    ASSERT_TRUE(spinUntil([&] { return screen->list()->model()->rowCount() == 0; }));
    EXPECT_EQ(screen->list()->emptyState()->messageText()->text(), "No tienes mensajes sin leer");
    // The row it was opened from is gone, but the thread stays open with its own conversation.
    ASSERT_NE(screen->sideThread(), nullptr);
    EXPECT_EQ(screen->sideThread()->conversation().personId, "u-carla");
}

} // namespace

namespace {

TEST_F(MessagesTest, AnOpenThreadCountsTheApplicationHiddenWhenNoWindowIsShown)
{
    // The application's own test, not the fixture's stand-in.
    ProviderContainer plain;
    // What is read is a function that looks at the windows on every call, so one read serves for
    // the checks below.
    const auto visible = plain.read(appVisibleProvider);
    EXPECT_TRUE(visible()) << "a shown window";
    root->showMinimized();
    drainEvents();
    EXPECT_FALSE(visible()) << "minimised";
    root->showNormal();
    drainEvents();
    EXPECT_TRUE(visible());
    root->hide();
    drainEvents();
    EXPECT_FALSE(visible()) << "hidden";
    root->show();
}

TEST_F(MessagesTest, LongServiceTextNeitherWidensNorFreezesTheThread)
{
    // One word of 200000 letters with no place to break, used as a name, a last message and a
    // body.
    const std::string huge(200000, 'x');
    setConversations(Json::array({ conversationJson("u-carla", huge, 3, huge) }));
    // The second body starts with the character that turns the writing direction round, and has to
    // take its row like any other.
    setHistory(Json::array({ messageJson("m1", huge, false, true), messageJson("m2", "\u202Eolleh", true, false) }));
    openScreen(900);
    clickRow(0);
    ASSERT_NE(screen->sideThread(), nullptr);
    ASSERT_TRUE(spinUntil([&] { return screen->sideThread()->model()->rowCount() == 2; }));
    settle();
    EXPECT_EQ(screen->width(), 900);
    ThreadListView *list = screen->sideThread()->list();
    // A wide word wraps anywhere inside the bubble, which stays within 360.
    EXPECT_LE(list->bubbleRect(0).width(), 360);
    // Uncapped, at 45 letters a line, the text would take more than 4400 lines, far beyond this
    // height.
    EXPECT_LT(list->bubbleRect(0).height(), 20000) << "the shown body is capped";
}

// A press on a body lays one selectable copy over it (the painted body hides under it), a press on
// another body moves it there, and the thread can go while a copy is open: the copy's going then
// reaches nothing of the thread.
TEST_F(MessagesTest, ASelectableBodyIsOneCopyAtATimeAndGoesWithTheThread)
{
    setHistory(Json::array({ messageJson("m1", "primero", false, true), messageJson("m2", "segundo", true, true) }));
    ThreadView *view = openThread();
    ThreadListView *list = view->list();
    ASSERT_EQ(view->model()->rowCount(), 2);
    // Searched afresh at each call by object name, so it counts the copies there are at that
    // moment.
    auto copies = [&] { return list->viewport()->findChildren<QLabel *>(QStringLiteral("selectableBody")); };
    EXPECT_TRUE(copies().isEmpty());
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, list->bodyRect(0).center());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, list->bodyRect(0).center());
    ASSERT_EQ(copies().size(), 1);
    EXPECT_EQ(copies().front()->text(), QStringLiteral("primero"));
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, list->bodyRect(1).center());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, list->bodyRect(1).center());
    // Lets the first copy go if its deletion was put off, so that the count below is of the copies
    // that remain.
    settle();
    ASSERT_EQ(copies().size(), 1);
    EXPECT_EQ(copies().front()->text(), QStringLiteral("segundo"));
    // Paints at once with the copy open, the case in which the body under it is left out. The
    // thread is then deleted with that copy still there.
    list->viewport()->repaint();
    delete view;
    thread = nullptr;
    settle();
}

} // namespace
