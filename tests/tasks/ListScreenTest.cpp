#include "TasksFixture.h"
#include "GradientPage.h"

#include "core/theme/AppTheme.h"
#include "core/widgets/ConfirmDialog.h"
#include "features/companion/presentation/ClampedText.h"
#include "features/companion/presentation/MascotEmptyState.h"
#include "features/companion/presentation/ScreenError.h"
#include "features/tasks/presentation/TaskDetailDialog.h"
#include "features/tasks/presentation/TaskFormDialog.h"

#include <QAbstractButton>
#include <QLabel>
#include "core/widgets/PlainLabel.h"
#include "core/widgets/Reveal.h"
#include <QPushButton>

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

namespace {

class ListScreenTest : public TasksTest
{ };

QString errorText(TasksScreen *screen)
{
    auto *error = qobject_cast<ScreenError *>(screen->body()->current());
    return error ? error->messageText()->text() : QString();
}

TEST_F(ListScreenTest, SpinnerOnlyOnTheFirstLoadThenOldRowsStayAndFailuresShowWithARetry)
{
    setList(Json::array({ taskJson("t1", "Revisar las facturas"), taskJson("t2", "Llamar al proveedor") }));
    open();
    EXPECT_EQ(shownKey(), "tasks-loading");
    ASSERT_TRUE(spinUntil([&] { return shownKey() == "tasks-data"; }));
    EXPECT_EQ(screen->model()->rowCount(), 2);

    // A reload keeps the list on screen, with its rows, until the answer replaces it.
    setList(Json::array({ taskJson("t1", "Revisar las facturas") }));
    container->invalidate(tasksControllerProvider(TaskView::all));
    EXPECT_EQ(shownKey(), "tasks-data");
    EXPECT_EQ(screen->model()->rowCount(), 2);
    ASSERT_TRUE(spinUntil([&] { return screen->model()->rowCount() == 1; }));

    struct Case
    {
        const char *name;
        FakeResponse answer;
        QString shown;
    };
    const Case cases[] = {
        { "service message", FakeResponse::error(503, "server_unavailable", "El servicio está en mantenimiento."),
            QStringLiteral("El servicio está en mantenimiento.") },
        { "malformed list", FakeResponse::json(200, R"([{"id":"t1","title":"x"}])"),
            QStringLiteral("No se pudieron cargar las tareas.") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        listAnswer = c.answer;
        container->invalidate(tasksControllerProvider(TaskView::all));
        ASSERT_TRUE(spinUntil([&] { return errorText(screen) == c.shown; })) << errorText(screen).toStdString();
        EXPECT_EQ(shownKey(), "tasks-error");
    }

    // "Reintentar" asks once more.
    setList(Json::array({ taskJson("t3", "Preparar el inventario") }));
    const int before = gets();
    auto *error = qobject_cast<ScreenError *>(screen->body()->current());
    QTest::mouseClick(error->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return shownKey() == "tasks-data"; }));
    waitQuiet(server.requestCount());
    EXPECT_EQ(gets(), before + 1);
    EXPECT_EQ(screen->model()->row(0).task.id, "t3");
}

TEST_F(ListScreenTest, TickingAndUndoSendTheStatusesAndSayWhatHappened)
{
    struct Case
    {
        const char *status;
        const char *target;
        QString snack;
    };
    const Case cases[] = {
        { "pending", "completed", QStringLiteral("Tarea completada") },
        { "in_progress", "completed", QStringLiteral("Tarea completada") },
        { "completed", "pending", QStringLiteral("Tarea reabierta") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        server.clearRequests();
        setList(Json::array({ taskJson("t1", "Limpiar el horno", c.status) }));
        openLoaded();
        clickCheck(0);
        ASSERT_TRUE(spinUntil([&] { return snackText() == c.snack; })) << snackText().toStdString();
        clickSnackAction();
        ASSERT_TRUE(spinUntil([&] { return sent("POST").size() == 2; }));
        waitQuiet(server.requestCount());
        const auto posts = sent("POST");
        EXPECT_EQ(posts[0].path(), "/tasks/t1/status");
        EXPECT_EQ(bodyOf(posts[0]), Json({ { "status", c.target } }));
        EXPECT_EQ(bodyOf(posts[1]), Json({ { "status", c.status } }));
        SnackBarHost::of(root.get())->clear();
        leave();
    }
}

TEST_F(ListScreenTest, AnUndoPressedAfterTheScreenWasLeftStillRunsAndPublishes)
{
    setList(Json::array({ taskJson("t1", "Limpiar el horno") }));
    openLoaded();
    clickCheck(0);
    ASSERT_TRUE(spinUntil([&] { return snackText() == "Tarea completada"; }));
    waitQuiet(server.requestCount());
    delete screen;
    settle();
    container->flushReleases();
    // The bar keeps the list watched while it shows.
    EXPECT_TRUE(container->exists(tasksControllerProvider(TaskView::all)));
    const int before = gets();
    clickSnackAction();
    ASSERT_TRUE(spinUntil([&] { return gets() == before + 1; }));
    EXPECT_EQ(bodyOf(sent("POST").back()), Json({ { "status", "pending" } }));
    // Once the undo is done and the bar gone, nothing watches the list any more.
    EXPECT_TRUE(spinUntil([&] {
        settle();
        container->flushReleases();
        return !container->exists(tasksControllerProvider(TaskView::all));
    }));
}

TEST_F(ListScreenTest, ARefusedChangeShowsItsMessageAndTheListStays)
{
    setList(Json::array({ taskJson("t1", "Limpiar el horno") }));
    openLoaded();
    server.on("POST", "/tasks/t1/status", FakeResponse::error(503, "server_unavailable", "No se pudo guardar ahora."));
    clickCheck(0);
    ASSERT_TRUE(spinUntil([&] { return snackText() == "No se pudo guardar ahora."; }));
    EXPECT_EQ(snack()->actionLabel(), QString());
    EXPECT_EQ(screen->model()->row(0).task.status, TaskStatus::pending);
    EXPECT_EQ(gets(), 1);
}

TEST_F(ListScreenTest, AChangeWhoseReloadFailsShowsTheReloadFailureInsteadOfItsOwnText)
{
    setList(Json::array({ taskJson("t1", "Limpiar el horno") }));
    openLoaded();
    struct Case
    {
        const char *name;
        FakeResponse reload;
        QString shown;
    };
    const Case cases[] = {
        { "service", FakeResponse::error(503, "server_unavailable", "Sin conexión con el servicio."),
            QStringLiteral("Sin conexión con el servicio.") },
        { "malformed", FakeResponse::json(200, "{}"), QStringLiteral("No se pudieron cargar las tareas.") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        listAnswer = c.reload;
        SnackBarHost::of(root.get())->clear();
        clickCheck(0);
        ASSERT_TRUE(spinUntil([&] { return snackText() == c.shown; })) << snackText().toStdString();
        EXPECT_TRUE(snack()->actionLabel().isEmpty());
        // The list stays as it was.
        EXPECT_EQ(shownKey(), "tasks-data");
        EXPECT_EQ(screen->model()->rowCount(), 1);
        waitQuiet(server.requestCount());
    }
}

TEST_F(ListScreenTest, DeleteOnlyOnBorrar)
{
    struct Case
    {
        const char *how;
        int deletes;
    };
    for (const Case c : { Case { "Borrar", 1 }, Case { "Cancelar", 0 }, Case { "scrim", 0 } }) {
        SCOPED_TRACE(c.how);
        server.clearRequests();
        setList(Json::array({ taskJson("t1", "Limpiar \"el\" horno") }));
        openLoaded();
        clickCard(0);
        auto *detail = topDialog<TaskDetailDialog>();
        ASSERT_NE(detail, nullptr);
        QTest::mouseClick(detail->actionButton(QStringLiteral("Borrar")), Qt::LeftButton);
        drainEvents();
        auto *confirm = topDialog<ConfirmDialog>();
        ASSERT_NE(confirm, nullptr);
        EXPECT_EQ(confirm->messageLabel()->text(), QStringLiteral("Se borrará \"Limpiar \"el\" horno\" y su historial."));
        EXPECT_GE(confirm->confirmButton()->minimumWidth(), 110);
        if (std::string(c.how) == "Borrar")
            QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
        else if (std::string(c.how) == "Cancelar")
            QTest::mouseClick(confirm->cancelButton(), Qt::LeftButton);
        else
            clickScrim();
        drainEvents();
        EXPECT_EQ(topDialog(), nullptr);
        if (c.deletes) {
            ASSERT_TRUE(spinUntil([&] { return sent("DELETE").size() == 1; }));
        }
        waitQuiet(server.requestCount());
        EXPECT_EQ(int(sent("DELETE").size()), c.deletes);
        if (c.deletes) {
            EXPECT_EQ(sent("DELETE")[0].path(), "/tasks/t1");
        }
        leave();
    }
}

TEST_F(ListScreenTest, GroupedByPersonInCodeUnitOrderEachTaskOncePerGroup)
{
    setList(Json::array({
        taskJson("t1", "Hornear", "pending", true, true, { { "u1", "Zoe" }, { "u2", "ana" } }),
        taskJson("t2", "Inventario de envases", "pending", true, true, {}),
        taskJson("t3", "Pedir harina", "pending", true, true, { { "u3", "Álvaro" }, { "u1", "Zoe" } }),
    }));
    openLoaded(ownerAccount(), TaskView::all, true);
    QStringList keys;
    for (int i = 0; i < screen->model()->rowCount(); ++i)
        keys << screen->model()->row(i).key;
    EXPECT_EQ(keys,
        QStringList({ "/Zoe", "Zoe/t1", "Zoe/t3", "/ana", "ana/t1", "/Álvaro", "Álvaro/t3" }));

    // Only tasks without people: an empty list, not the mascot.
    setList(Json::array({ taskJson("t2", "Inventario de envases", "pending", true, true, {}) }));
    container->invalidate(tasksControllerProvider(TaskView::all));
    ASSERT_TRUE(spinUntil([&] { return screen->model()->rowCount() == 0; }));
    EXPECT_TRUE(screen->list()->isVisible());
    EXPECT_FALSE(screen->emptyState()->isVisible());

    setList(Json::array());
    container->invalidate(tasksControllerProvider(TaskView::all));
    ASSERT_TRUE(spinUntil([&] { return screen->emptyState()->isVisible(); }));
    EXPECT_EQ(screen->emptyState()->messageText()->text(), "No hay tareas aquí");
}

TEST_F(ListScreenTest, PullingPastTheTopReloadsAndNothingElseDoes)
{
    setList(Json::array({ taskJson("t1", "Hornear"), taskJson("t2", "Pedir harina") }));
    openLoaded();
    auto *viewport = screen->list()->viewport();
    auto drag = [&](int by) {
        const QPoint start(200, 20);
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        for (int y = 0; y <= by; y += 10) {
            QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(0, y)), viewport->mapToGlobal(QPointF(start + QPoint(0, y))),
                Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
        }
        EXPECT_GT(screen->list()->pullDistance(), 0);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, start + QPoint(0, by));
        EXPECT_EQ(screen->list()->pullDistance(), 0);
        drainEvents();
    };
    drag(30);
    QWheelEvent wheel(QPointF(200, 100), viewport->mapToGlobal(QPointF(200, 100)), QPoint(), QPoint(0, 240),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    waitQuiet(server.requestCount());
    EXPECT_EQ(gets(), 1);
    EXPECT_EQ(topDialog(), nullptr); // a drag is no tap
    drag(120);
    ASSERT_TRUE(spinUntil([&] { return gets() == 2; }));
    waitQuiet(server.requestCount());
    EXPECT_EQ(gets(), 2);
}

TEST_F(ListScreenTest, NewTaskOpensTheFormOnceAfterTheFirstFrameWhateverThePermissions)
{
    setList(Json::array());
    open(ownerAccount({}), TaskView::all, false, true);
    EXPECT_EQ(screen->addButton(), nullptr);
    EXPECT_EQ(topDialog(), nullptr);
    scheduler.advance(1ms);
    drainEvents();
    ASSERT_NE(topDialog<TaskFormDialog>(), nullptr);
    settle();
    EXPECT_EQ(DialogHost::of(root.get())->dialogs().size(), 1);
    QTest::mouseClick(topDialog<TaskFormDialog>()->cancelButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(topDialog(), nullptr);
    EXPECT_EQ(screen->view(), TaskView::all);
}

TEST_F(ListScreenTest, ServiceTextIsPlainAndOverdueTasksAreMarked)
{
    const QDateTime yesterday = scheduler.now().addDays(-1);
    setList(Json::array({
        taskJson("t1", "<b>x</b>", "pending", true, true, { { "u1", "Ana & Bruno" } },
            yesterday.toUTC().toString(Qt::ISODateWithMs).toStdString()),
    }));
    openLoaded();
    EXPECT_EQ(screen->model()->data(screen->model()->index(0), Qt::DisplayRole).toString(), "<b>x</b>");
    EXPECT_TRUE(screen->model()->row(0).task.isOverdue(scheduler.now()));
    const auto chips = TaskTileDelegate::chipsOf(screen->model()->row(0).task, scheduler.now(), screen);
    ASSERT_EQ(chips.size(), 3u);
    EXPECT_EQ(chips[2].text, "Vencida");
    clickCard(0);
    auto *detail = topDialog<TaskDetailDialog>();
    ASSERT_NE(detail, nullptr);
    auto *title = qobject_cast<QLabel *>(detail->titleWidget());
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    for (auto *label : detail->findChildren<QLabel *>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
}

TEST(TasksScreenArgumentsTest, TheSevenItemsOpenTheirLists)
{
    struct Case
    {
        const char *item;
        TaskView view;
        bool grouped;
        bool openCreate;
    };
    for (const Case &c : { Case { "tasks.all", TaskView::all, false, false },
             Case { "tasks.pending", TaskView::pending, false, false },
             Case { "tasks.done", TaskView::completed, false, false },
             Case { "tasks.priority", TaskView::priority, false, false },
             Case { "tasks.mine", TaskView::mine, false, false }, Case { "tasks.team", TaskView::all, true, false },
             Case { "tasks.new", TaskView::all, false, true } }) {
        SCOPED_TRACE(c.item);
        const auto a = tasksScreenArgumentsFor(QString::fromLatin1(c.item));
        ASSERT_TRUE(a.has_value());
        EXPECT_EQ(a->view, c.view);
        EXPECT_EQ(a->grouped, c.grouped);
        EXPECT_EQ(a->openCreate, c.openCreate);
    }
    EXPECT_FALSE(tasksScreenArgumentsFor(QStringLiteral("calendar.agenda")).has_value());
}

// Each new list updates the rows in place: the scroll position stays and only new ids enter.
class MovingListTest : public TasksTest
{
protected:
    MovingListTest() : TasksTest(false) { }
};

TEST_F(MovingListTest, RowsUpdateInPlaceKeepTheScrollAndOnlyNewIdsEnter)
{
    Json list = Json::array();
    for (int i = 0; i < 40; ++i)
        list.push_back(taskJson("t" + std::to_string(i), "Tarea " + std::to_string(i)));
    setList(list);
    openLoaded();
    ASSERT_EQ(screen->model()->rowCount(), 40);
    const QDateTime firstStart = screen->model()->row(0).revealStart;
    EXPECT_TRUE(firstStart.isValid());
    // The entrance follows the shared timing.
    EXPECT_DOUBLE_EQ(Reveal::valueAt(3, 100), Reveal::valueAt(screen->model()->row(3).revealIndex, 100));
    scheduler.advance(2000ms);
    screen->list()->verticalScrollBar()->setValue(400);
    settle();

    list[5]["status"] = "completed";
    list.push_back(taskJson("t-new", "Tarea nueva"));
    setList(list);
    container->invalidate(tasksControllerProvider(TaskView::all));
    ASSERT_TRUE(spinUntil([&] { return screen->model()->rowCount() == 41; }));
    EXPECT_EQ(screen->list()->verticalScrollBar()->value(), 400);
    EXPECT_EQ(screen->model()->row(0).revealStart, firstStart); // played already
    EXPECT_EQ(screen->model()->row(5).task.status, TaskStatus::completed);
    EXPECT_TRUE(screen->model()->row(5).previous.has_value()); // its colours move over 220 ms
    EXPECT_GT(screen->model()->row(40).revealStart, firstStart);
    EXPECT_EQ(screen->model()->row(40).key, "t-new");
}

} // namespace

// The focus ring marks where the keyboard stands: after a click no tile is current (so none is
// ringed, neither the clicked one nor a neighbour once the list changed); the arrows pick a tile,
// Space ticks it and Return opens it.
TEST_F(ListScreenTest, OnlyTheKeyboardMakesATileCurrent)
{
    setList(Json::array({ taskJson("t1", "Limpiar el horno"), taskJson("t2", "Hornear") }));
    openLoaded();
    clickCheck(1);
    ASSERT_TRUE(spinUntil([&] { return snackText() == "Tarea completada"; }));
    waitQuiet(server.requestCount());
    TaskListView *list = screen->list();
    EXPECT_TRUE(list->hasFocus());
    EXPECT_FALSE(list->currentIndex().isValid());
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_TRUE(list->currentIndex().isValid());
    const int row = list->currentIndex().row();
    QTest::keyClick(list, Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return sent("POST").size() == 2; }));
    EXPECT_EQ(sent("POST")[1].path(), "/tasks/" + screen->model()->row(row).task.id.toUtf8() + "/status");
    waitQuiet(server.requestCount());
}

// A short list over a page with a background of its own: the page shows between the tiles, around
// their corners and below the last one, in both themes, as it does around the list.
TEST_F(ListScreenTest, AShortListLetsThePageShowBetweenAndBelowItsTiles)
{
    setList(Json::array({ taskJson("t1", "Limpiar el horno"), taskJson("t2", "Hornear") }));
    for (const ThemeMode mode : { ThemeMode::light, ThemeMode::dark }) {
        SCOPED_TRACE(mode == ThemeMode::light ? "light" : "dark");
        auto *page = new GradientPage(root.get());
        page->setGeometry(root->rect());
        page->show();
        AppTheme::forMode(mode).applyTo(root.get(), false);
        openLoaded();
        screen->setParent(page);
        screen->setGeometry(page->rect());
        screen->show();
        settle();
        QWidget *viewport = screen->list()->viewport();
        const QRect first = rowRect(0).translated(viewport->mapTo(page, QPoint(0, 0)));
        const QRect last = rowRect(1).translated(viewport->mapTo(page, QPoint(0, 0)));
        const QImage shown = page->shown();
        const QImage bare = page->bare();
        const QRect gap(first.left(), first.bottom() - TaskTileDelegate::gap + 2, first.width(), TaskTileDelegate::gap - 3);
        EXPECT_EQ(coveredPoints(shown, bare, gap), QList<QPoint>()) << "between the tiles";
        EXPECT_EQ(coveredPoints(shown, bare, QRect(first.topLeft(), QSize(2, 2))), QList<QPoint>()) << "the corner";
        const QRect below(last.left(), last.bottom() + 4, last.width(), 200);
        EXPECT_EQ(coveredPoints(shown, bare, below), QList<QPoint>()) << "below the last tile";
        delete page;
        screen = nullptr;
        settle();
    }
}
