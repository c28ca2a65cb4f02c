/*
 * Drives the task detail dialog from the tasks screen against a fake server: clicks a card, then
 * checks the dialog's actions, its history and its height. The fixture answers detail requests
 * with a two-event history, and a test that needs another answer registers it for one task's path.
 * The history arrives after the dialog is shown, so tests spin until its lines are there before
 * they read them.
 */
#include "TasksFixture.h"

#include "core/widgets/PlainLabel.h"
#include "core/widgets/ProgressIndicators.h"
#include "features/tasks/presentation/TaskDetailDialog.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace kivo;
using namespace kivo::test;

namespace {

class DetailTest : public TasksTest
{
protected:
    void SetUp() override
    {
        TasksTest::SetUp();
        server.on("GET", "/tasks/*", [](const RecordedRequest &r) {
            // "/tasks/" is seven characters long, so "/tasks/t1" gives "t1".
            const QByteArray id = r.path().mid(7);
            Json detail = taskJson(id.toStdString(), "x");
            // The first actor's name carries markup, so a test can tell whether the history shows
            // it as plain text.
            detail["events"] = Json::array({
                { { "kind", "created" }, { "detail", "" }, { "actor_name", "<i>Ana</i>" },
                    { "created_at", "2026-03-02T08:30:00" } },
                { { "kind", "status_changed" }, { "detail", "En progreso" }, { "actor_name", "Bruno" },
                    { "created_at", "2026-03-01T17:05:00" } },
            });
            return FakeResponse::json(200, encodeJson(detail));
        });
    }
    int detailGets(const QByteArray &id) const { return int(server.requestsTo("GET", "/tasks/" + id).size()); }
};

TEST_F(DetailTest, ActionsFollowEditStatusAndRights)
{
    Json list = Json::array();
    struct Case
    {
        bool canEdit;
        bool canChange;
        const char *status;
        QStringList actions;
    };
    // Two flags by three statuses make twelve cases. cases and list grow together, so card i shows
    // case i. With both rights, a pending task expects Borrar, Editar, Empezar, Cerrar in that
    // order; with neither, Cerrar alone.
    std::vector<Case> cases;
    for (bool canEdit : { false, true })
        for (bool canChange : { false, true })
            for (const char *status : { "pending", "in_progress", "completed" }) {
                QStringList actions;
                if (canEdit)
                    actions << "Borrar" << "Editar";
                // The right to change the status is not enough: a task in progress or completed
                // gets no Empezar.
                if (canChange && std::string(status) == "pending")
                    actions << "Empezar";
                actions << "Cerrar";
                cases.push_back({ canEdit, canChange, status, actions });
                list.push_back(taskJson("t" + std::to_string(cases.size()), "Tarea", status, canEdit, canChange));
            }
    setList(list);
    openLoaded();
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(testing::Message() << "edit " << c.canEdit << " change " << c.canChange << " " << c.status);
        // The card has to be in view before a click can land on it.
        screen->list()->scrollTo(screen->model()->index(int(i)));
        settle();
        clickCard(int(i));
        auto *detail = topDialog<TaskDetailDialog>();
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(detail->actionTexts(), c.actions);
        QTest::mouseClick(detail->actionButton(QStringLiteral("Cerrar")), Qt::LeftButton);
        settle();
        EXPECT_EQ(topDialog(), nullptr);
        EXPECT_TRUE(sent("POST").empty());
    }
}

TEST_F(DetailTest, EveryOpeningLoadsTheHistoryAnewAndAFailedOneLeavesTheActionsWorking)
{
    setList(Json::array({ taskJson("t1", "Hornear"), taskJson("t2", "Pedir harina") }));
    openLoaded();
    // The counter doubles as the expected number of requests: 1 after the first closing, 2 after
    // the second. A history kept from the first opening would fail the second round.
    for (int opening = 1; opening <= 2; ++opening) {
        clickCard(0);
        auto *detail = topDialog<TaskDetailDialog>();
        ASSERT_NE(detail, nullptr);
        EXPECT_TRUE(detail->historyProgress()->isVisibleTo(detail));
        ASSERT_TRUE(spinUntil([&] { return detail->historyLines().size() == 2; }));
        // The event's 2026-03-02T08:30:00 reads as today, so this rests on the day the screen
        // takes as the current one.
        EXPECT_TRUE(detail->historyLines()[0].contains(QStringLiteral("Hoy, 08:30")));
        EXPECT_TRUE(detail->historyLines()[0].contains(QStringLiteral("<i>Ana</i>")));
        EXPECT_TRUE(detail->historyLines()[1].contains(QStringLiteral("Cambió el estado a En progreso")));
        clickScrim();
        settle();
        EXPECT_EQ(topDialog(), nullptr);
        EXPECT_EQ(detailGets("t1"), opening);
    }

    // Just t2 fails; t1 keeps the fixture's answer.
    server.on("GET", "/tasks/t2", FakeResponse::error(500, "server_unavailable", "Fallo"));
    clickCard(1);
    auto *detail = topDialog<TaskDetailDialog>();
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(spinUntil([&] { return detail->historyFailure()->isVisibleTo(detail); }));
    EXPECT_EQ(detail->historyFailure()->text(), "No se pudo cargar el historial.");
    // With the history failed, the status action must still reach the server, and with the right
    // body.
    QTest::mouseClick(detail->actionButton(QStringLiteral("Empezar")), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return sent("POST").size() == 1; }));
    EXPECT_EQ(sent("POST")[0].path(), "/tasks/t2/status");
    EXPECT_EQ(bodyOf(sent("POST")[0]), Json({ { "status", "in_progress" } }));
    waitQuiet(server.requestCount());
}

// The history arrives after the dialog is shown: the content box grows to the room the window
// gives it, and scrolls only past that.
TEST_F(DetailTest, TheContentTakesTheRoomTheWindowGivesItOnceTheHistoryArrives)
{
    struct Case
    {
        int events;
        bool scrolls;
    };
    // Three and eight events must fit in the window; eighty must not.
    for (const Case c : { Case { 3, false }, Case { 8, false }, Case { 80, true } }) {
        SCOPED_TRACE(testing::Message() << c.events << " events");
        server.on("GET", "/tasks/t1", [c](const RecordedRequest &) {
            Json detail = taskJson("t1", "Hornear");
            detail["description"] = "Encender el horno a las seis y revisar la temperatura.";
            Json events = Json::array();
            for (int i = 0; i < c.events; ++i)
                events.push_back({ { "kind", "status_changed" }, { "detail", "En progreso" },
                    { "actor_name", "Bruno" }, { "created_at", "2026-03-01T17:05:00" } });
            detail["events"] = events;
            FakeResponse answer = FakeResponse::json(200, encodeJson(detail));
            // The delay leaves time to measure the dialog while it is still loading; an immediate
            // answer could be in before loadingHeight is read.
            answer.after(std::chrono::milliseconds(50));
            return answer;
        });
        setList(Json::array({ taskJson("t1", "Hornear") }));
        openLoaded();
        clickCard(0);
        auto *detail = topDialog<TaskDetailDialog>();
        ASSERT_NE(detail, nullptr);
        settle();
        const int loadingHeight = detail->height();
        ASSERT_TRUE(spinUntil([&] { return int(detail->historyLines().size()) == c.events; }));
        settle();
        QScrollBar *bar = detail->contentArea()->verticalScrollBar();
        EXPECT_LE(detail->height(), root->height());
        if (c.scrolls) {
            EXPECT_GT(bar->maximum(), 0);
            // The dialog may fall short of the window by at most 2 * 48 = 96 pixels: in one 700
            // high it must be at least 604.
            EXPECT_GE(detail->height(), root->height() - 2 * 48) << "as tall as the window lets it be";
        } else {
            // A maximum of 0 means there is nothing to scroll. The height check below then shows
            // that the dialog grew for the history rather than having had the room from the start.
            EXPECT_EQ(bar->maximum(), 0) << "the dialog is " << detail->height() << " tall";
            EXPECT_GT(detail->height(), loadingHeight);
        }
        clickScrim();
        settle();
        // The next round opens a screen of its own. The pointer is cleared so that the fixture
        // does not keep the address of a deleted screen.
        delete screen;
        screen = nullptr;
        settle();
    }
}

TEST_F(DetailTest, ADisabledCheckBoxOpensTheDetailInstead)
{
    // The last two arguments deny both editing and changing the status, which is what disables the
    // check box. The click then has to fall through to the card, without a status change being
    // sent.
    setList(Json::array({ taskJson("t1", "Hornear", "pending", false, false) }));
    openLoaded();
    clickCheck(0);
    ASSERT_NE(topDialog<TaskDetailDialog>(), nullptr);
    waitQuiet(server.requestCount());
    EXPECT_TRUE(sent("POST").empty());
}

} // namespace
