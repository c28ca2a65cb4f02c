#pragma once

#include "../teamwork/TeamworkFixture.h"

#include "core/json/Json.h"
#include "core/motion/MotionSettings.h"
#include "core/widgets/CrossFadeStack.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/SnackBar.h"
#include "core/widgets/SnackBarHost.h"
#include "features/auth/domain/Account.h"
#include "features/tasks/application/TasksController.h"
#include "features/tasks/presentation/TaskListModel.h"
#include "features/tasks/presentation/TaskListView.h"
#include "features/tasks/presentation/TaskTileDelegate.h"
#include "features/tasks/presentation/TasksScreen.h"

#include <QApplication>
#include <QScrollBar>
#include <QtTest/QTest>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kivo::test {

using People = std::vector<std::pair<std::string, std::string>>;

// One task object as the service sends it.
inline Json taskJson(const std::string &id, const std::string &title, const std::string &status = "pending",
    bool canEdit = true, bool canChange = true, People people = { { "u-bruno", "Bruno Díaz" } },
    Json due = nullptr, const std::string &priority = "medium")
{
    Json assignees = Json::array();
    for (const auto &[pid, name] : people)
        assignees.push_back({ { "id", pid }, { "display_name", name } });
    return { { "id", id }, { "title", title }, { "description", "" }, { "priority", priority },
        { "status", status }, { "due_at", due }, { "assignees", assignees }, { "can_edit", canEdit },
        { "can_change_status", canChange } };
}

inline Account ownerAccount(QSet<QString> permissions = { QStringLiteral("tasks.manage"), QStringLiteral("tasks.team") })
{
    Account a;
    a.id = QStringLiteral("u-ana");
    a.displayName = QStringLiteral("Ana Pérez");
    a.role = QStringLiteral("owner");
    a.permissions = std::move(permissions);
    return a;
}

// The team-work providers over the fake server, a themed window that hosts the dialogs and snack
// bars, and the task list the server answers with (changeable between requests).
class TasksTest : public TeamworkTest
{
protected:
    explicit TasksTest(bool reducedMotion = true) : motion(reducedMotion) { }

    void SetUp() override
    {
        TeamworkTest::SetUp();
        root = std::make_unique<QWidget>();
        container->attachTo(root.get());
        root->resize(1000, 720);
        root->show();
        QApplication::setActiveWindow(root.get());
        server.on("GET", "/tasks", [this](const RecordedRequest &) { return listAnswer; });
        server.on("POST", "/tasks*", FakeResponse::json(200, "{}"));
        server.on("PATCH", "/tasks/*", FakeResponse::json(200, "{}"));
        server.on("DELETE", "/tasks/*", FakeResponse::empty(204));
    }
    void TearDown() override
    {
        SnackBarHost::of(root.get())->clear();
        root.reset();
        TeamworkTest::TearDown();
    }

    void setList(const Json &tasks) { listAnswer = FakeResponse::json(200, encodeJson(tasks)); }

    TasksScreen *open(Account account = ownerAccount(), TaskView view = TaskView::all, bool grouped = false,
        bool openCreate = false)
    {
        screen = new TasksScreen(*container, std::move(account), view, QStringLiteral("Todas las tareas"), grouped,
            openCreate, root.get());
        screen->setGeometry(root->rect());
        screen->show();
        return screen;
    }
    // Opens the screen and waits for the first list.
    TasksScreen *openLoaded(Account account = ownerAccount(), TaskView view = TaskView::all, bool grouped = false)
    {
        open(std::move(account), view, grouped);
        EXPECT_TRUE(spinUntil([&] { return shownKey() == "tasks-data"; })) << shownKey().toStdString();
        settle();
        return screen;
    }
    // Leaves the screen and waits until its list was released.
    void leave()
    {
        delete screen;
        screen = nullptr;
        EXPECT_TRUE(spinUntil([&] {
            settle();
            container->flushReleases();
            return !container->exists(tasksControllerProvider(TaskView::all));
        }));
    }
    QString shownKey() const { return screen->body()->currentKey(); }
    int gets() const { return int(server.requestsTo("GET", "/tasks").size()); }
    // Lets requests, queued calls and animations run.
    void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        drainEvents();
        scheduler.advance(std::chrono::milliseconds(1000));
        drainEvents();
    }
    void waitForRequests(int total) { ASSERT_TRUE(server.waitForRequests(total)) << server.requestCount(); }
    // Waits until every request so far has been answered and handled.
    void waitQuiet(int total)
    {
        waitForRequests(total);
        for (int i = 0; i < 5; ++i) {
            QTest::qWait(0);
            settle();
        }
    }

    QRect rowRect(int row) const
    {
        TaskListView *list = screen->list();
        return list->visualRect(screen->model()->index(row));
    }
    void clickCheck(int row)
    {
        QTest::mouseClick(screen->list()->viewport(), Qt::LeftButton, {},
            TaskTileDelegate::checkHitRect(rowRect(row)).center());
    }
    void clickCard(int row)
    {
        const QRect r = rowRect(row);
        QTest::mouseClick(screen->list()->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 40, r.top() + 16));
    }
    template<typename T = QWidget>
    T *topDialog()
    {
        return qobject_cast<T *>(DialogHost::of(root.get())->topDialog());
    }
    void clickScrim()
    {
        auto *host = DialogHost::of(root.get());
        QTest::mouseClick(host->childAt(5, 5), Qt::LeftButton, {}, QPoint(5, 5));
        drainEvents();
    }
    SnackBar *snack() { return SnackBarHost::of(root.get())->currentBar(); }
    QString snackText() { return SnackBarHost::of(root.get())->currentMessage(); }
    void clickSnackAction()
    {
        SnackBar *bar = snack();
        ASSERT_NE(bar, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionRect().center());
        drainEvents();
    }
    std::vector<RecordedRequest> sent(const QByteArray &method) const
    {
        std::vector<RecordedRequest> out;
        for (const auto &r : server.requests())
            if (r.method == method)
                out.push_back(r);
        return out;
    }

    ScopedMotionSettings motion;
    FakeResponse listAnswer = FakeResponse::json(200, "[]");
    std::unique_ptr<QWidget> root;
    TasksScreen *screen = nullptr;
};

} // namespace kivo::test
