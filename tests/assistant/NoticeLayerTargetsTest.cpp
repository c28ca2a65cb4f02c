// Where a followed notice leads, and the toast of one notice with its four ways out.
#include "NoticeLayerFixture.h"

#include "features/assistant/presentation/NoticeTargets.h"
#include "features/companion/presentation/ClampedText.h"

#include <QLabel>

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

namespace {

// Tests the choice of a shell item as a plain function call, then the toast as a live widget.
// targetOf joins the section name and item id into one string, with "-" for no target, so that a
// table row can hold the result. The toast tests put a notice into the controller's queue, show a
// NoticeToast for it without a NoticeLayer, and pass its entrance. They then click or let time run
// out, step through the exit, and compare the queue, the open callback and the requests sent.
QString targetOf(const Account &account, const QStringList &ids)
{
    const auto t = shellTarget(account, ids);
    if (!t)
        return QStringLiteral("-");
    return sectionName(t->section) + QLatin1Char('/') + t->item->id;
}

TEST(NoticeTargets, EachKindLeadsToTheFirstItemTheAccountSees)
{
    struct Row
    {
        const char *who;
        Account account;
        MascotEvent kind;
        const char *target;
    };
    // The kind gives an ordered list of ids and the account hides some of them. A warning leads
    // the owner to tasks.mine but the viewer to tasks.priority, from the same list.
    const Row rows[] = {
        // Earlier ids win over the sections' order: "tasks.all" comes first in the tasks section.
        { "owner", companyOwner(), MascotEvent::task, "tasks/tasks.mine" },
        { "owner", companyOwner(), MascotEvent::warning, "tasks/tasks.mine" },
        { "owner", companyOwner(), MascotEvent::success, "tasks/tasks.done" },
        { "owner", companyOwner(), MascotEvent::meeting, "calendar/meetings.next" },
        { "owner", companyOwner(), MascotEvent::message, "team/messages.inbox" },
        { "owner", companyOwner(), MascotEvent::reminder, "calendar/personal.reminders" },
        // Without work of their own the first task ids are hidden: the next one is taken.
        { "viewer", companyViewer(), MascotEvent::task, "tasks/tasks.pending" },
        { "viewer", companyViewer(), MascotEvent::warning, "tasks/tasks.priority" },
        { "viewer", companyViewer(), MascotEvent::meeting, "-" },
        { "viewer", companyViewer(), MascotEvent::message, "-" },
        { "viewer", companyViewer(), MascotEvent::reminder, "calendar/personal.reminders" },
        // No calendar and no team: meetings, messages and reminders lead nowhere.
        { "no calendar", ownerWithoutCalendar(), MascotEvent::task, "tasks/tasks.mine" },
        { "no calendar", ownerWithoutCalendar(), MascotEvent::meeting, "-" },
        { "no calendar", ownerWithoutCalendar(), MascotEvent::message, "-" },
        { "no calendar", ownerWithoutCalendar(), MascotEvent::reminder, "-" },
        { "personal", personalUser(), MascotEvent::task, "-" },
        { "personal", personalUser(), MascotEvent::meeting, "-" },
        { "personal", personalUser(), MascotEvent::reminder, "calendar/personal.reminders" },
        // The messages are not in the first release.
        { "first release", firstReleaseOwner(), MascotEvent::message, "-" },
        { "first release", firstReleaseOwner(), MascotEvent::meeting, "calendar/meetings.next" },
        { "platform", platformStaff(), MascotEvent::success, "-" },
        { "platform", platformStaff(), MascotEvent::reminder, "-" },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.who << " " << row.kind.name().toStdString());
        EXPECT_EQ(targetOf(row.account, noticeTargetIds(row.kind)), QString::fromLatin1(row.target));
    }
}

TEST(NoticeTargets, ALaterIdIsTakenOnlyWhenTheEarlierOnesAreHidden)
{
    struct Row
    {
        const char *who;
        Account account;
        QStringList ids;
        const char *target;
    };
    // These lists bypass noticeTargetIds and so test the order rule alone: swapping the same two
    // visible ids swaps the result. An id that no item carries is passed over like a hidden one,
    // and an empty list gives no target.
    const Row rows[] = {
        // The reminder's fallback: the first id hidden, "meetings.next" seen.
        { "employee without notes", companyOwner(), { "personal.notes", "meetings.next" }, "calendar/meetings.next" },
        { "unknown id first", companyOwner(), { "nothing.here", "meetings.next" }, "calendar/meetings.next" },
        { "both seen", companyOwner(), { "meetings.next", "personal.reminders" }, "calendar/meetings.next" },
        { "both seen, other order", companyOwner(), { "personal.reminders", "meetings.next" },
            "calendar/personal.reminders" },
        { "neither seen", platformStaff(), { "personal.reminders", "meetings.next" }, "-" },
        { "no ids", companyOwner(), {}, "-" },
        // An item of an excluded release is hidden even when listed first.
        { "first release", firstReleaseOwner(), { "messages.inbox", "tasks.all" }, "tasks/tasks.all" },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.who);
        EXPECT_EQ(targetOf(row.account, row.ids), QString::fromLatin1(row.target));
    }
}

// The toast stands alone here, so layer stays null and the test hands over the open callback
// itself. Use cardOf(toast) in place of card(), which looks through the layer.
class ToastTest : public LayerTest
{
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        server.on("POST", "/notifications/*", FakeResponse::json(200, "{}"));
        controller()->useInApp(false);
    }
    // The toast of a queued notice alone in its 380 x 150 window.
    NoticeToast *showToast(NoticePtr notice, std::function<void()> onOpen)
    {
        // The notice goes into the queue first, so that the toast's way out has an entry to
        // remove. It also has to be passed here before std::move(notice) below gives the pointer
        // away.
        controller()->notify(notice, KivoSound::meeting);
        window = std::make_unique<QWidget>();
        container->attachTo(window.get());
        auto *column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        auto *toast = new NoticeToast(*container, std::move(notice), std::move(onOpen));
        column->addWidget(toast);
        window->resize(380, 150);
        awayFromPointer(window.get());
        window->show();
        // Ends the entrance, so a caller's own time starts at the beginning of the 8 s: 7999 ms
        // later the toast is still there.
        advance(420ms);
        return toast;
    }
    void TearDown() override
    {
        // The toast was built on the container, so its window is destroyed before the base class
        // tears the rest down.
        window.reset();
        LayerTest::TearDown();
    }
    // Owns the toast through the Qt parent set by the layout. A reset, or the next showToast,
    // deletes both, and earlier toast pointers dangle.
    std::unique_ptr<QWidget> window;
};

TEST_F(ToastTest, WhatTheToastOffersAndWhatEachWayOutDoes)
{
    enum class Way { view, close, snooze, timeout };
    struct Row
    {
        const char *name;
        NoticePtr notice;
        bool withOpen;
        Way way;
        const char *title;
        bool viewShown, snoozeShown;
        QList<QByteArray> sent;
        bool opened;
    };
    // The id n1 makes this a service notice, which brings the snooze button and the posts. The
    // local one below has no id and no title.
    const auto server1 = [] {
        return makeNotice(MascotEvent::meeting, QStringLiteral("Sala 2 a las 10"), QStringLiteral("Reunión de equipo"),
            QStringLiteral("n1"));
    };
    const auto local = [] { return makeNotice(MascotEvent::task, QStringLiteral("Revisar pedidos")); };
    const Row rows[] = {
        { "service, view", server1(), true, Way::view, "Reunión de equipo", true, true,
            { "POST /notifications/n1/read" }, true },
        { "service, close", server1(), true, Way::close, "Reunión de equipo", true, true,
            { "POST /notifications/n1/read" }, false },
        { "service, snooze", server1(), false, Way::snooze, "Reunión de equipo", false, true,
            { "POST /notifications/n1/snooze" }, false },
        { "service, time-out", server1(), true, Way::timeout, "Reunión de equipo", true, true, {}, false },
        // A local notice: the kind's own title, no snooze, and its close sends nothing.
        { "local, view", local(), true, Way::view, "Nueva tarea", true, false, {}, true },
        { "local, close", local(), false, Way::close, "Nueva tarea", false, false, {}, false },
        { "local, time-out", local(), false, Way::timeout, "Nueva tarea", false, false, {}, false },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        server.clearRequests();
        int opened = 0;
        std::function<void()> onOpen;
        // Without a callback onOpen stays an empty std::function, and the toast then has no view
        // button.
        if (row.withOpen)
            onOpen = [&] {
                ++opened;
                // The notice has left the queue before the open runs.
                EXPECT_TRUE(state().queue.empty());
            };
        NoticeToast *toast = showToast(row.notice, onOpen);
        ASSERT_EQ(state().queue.size(), 1u);
        MascotEventToast *c = cardOf(toast);
        ASSERT_TRUE(c);
        EXPECT_EQ(toast->notice(), row.notice);
        EXPECT_TRUE(c->titleText()->text().contains(QString::fromUtf8(row.title)));
        EXPECT_EQ(c->viewButton() != nullptr, row.viewShown);
        EXPECT_EQ(c->snoozeButton() != nullptr, row.snoozeShown);
        switch (row.way) {
        case Way::view: c->viewButton()->click(); break;
        case Way::close: c->closeButton()->click(); break;
        case Way::snooze: c->snoozeButton()->click(); break;
        case Way::timeout:
            // One millisecond short of 8 s and then the last one pin the boundary. Reaching it
            // starts the exit, so the notice is still queued right after the switch.
            advance(7999ms);
            EXPECT_EQ(state().queue.size(), 1u) << "it stays 8 s";
            advance(1ms);
            break;
        }
        // Every way out plays the exit first.
        EXPECT_EQ(state().queue.size(), 1u);
        // The exit lasts 220 ms. The notice leaves the queue by its end, and the open callback has
        // run by then too.
        advance(220ms);
        EXPECT_TRUE(state().queue.empty());
        EXPECT_EQ(state().stage, AssistantStage::inApp);
        EXPECT_EQ(opened, row.opened ? 1 : 0);
        // Advancing the hand-moved clock does not guarantee that a request has arrived, so the
        // test waits for the expected number. The exact comparison below then catches an extra
        // one, and for a time-out or a local notice any at all.
        if (!row.sent.isEmpty()) {
            ASSERT_TRUE(server.waitForRequests(int(row.sent.size())));
        }
        drainEvents();
        EXPECT_EQ(paths(), row.sent);
        window.reset();
    }
}

TEST_F(ToastTest, TitleAndTextAreShownAsTheyCame)
{
    NoticeToast *toast = showToast(makeNotice(MascotEvent::reminder, QStringLiteral("<img src=x> & <i>hoy</i>"),
                                       QStringLiteral("<b>Pago</b>"), QStringLiteral("n9")),
        nullptr);
    MascotEventToast *c = cardOf(toast);
    EXPECT_TRUE(c->titleText()->text().contains(QStringLiteral("<b>Pago</b>")));
    EXPECT_TRUE(c->messageText()->text().contains(QStringLiteral("<img src=x> & <i>hoy</i>")));
    // QLabel's default format guesses rich text from tags, which would hide the markup and render
    // it instead. PlainText on each label rules that out.
    for (QLabel *label : toast->findChildren<QLabel *>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
}

} // namespace
