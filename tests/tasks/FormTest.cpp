/*
 * Checks the task form in two ways: opened from the tasks screen against a fake server, and shown
 * on its own over a save function the test supplies. In the first, tests read what the form did
 * from the recorded requests; in the second, from the drafts handed to the save function and from
 * a flag set once the dialog has closed. Chips, loads and failures arrive asynchronously, so tests
 * spin on a condition before reading them. A check that nothing was sent comes after a wait or an
 * event drain, since asked at once it could miss a request still on its way.
 */
#include "TasksFixture.h"

#include "core/kit/BusySubmit.h"
#include "core/widgets/ConfirmDialog.h"
#include "core/widgets/AddActionButton.h"
#include "core/widgets/DateTimePickers.h"
#include "core/widgets/FilterChip.h"
#include "core/widgets/IconButton.h"
#include "core/widgets/KivoTextField.h"
#include "core/widgets/NoticeBanner.h"
#include "features/tasks/presentation/PeopleChooser.h"
#include "features/tasks/presentation/TaskDetailDialog.h"
#include "features/tasks/presentation/TaskFormDialog.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

namespace {

// A team member as the server lists it. The id serves as the username too, and active = false
// gives the status "disabled".
Json member(const std::string &id, const std::string &name, const std::string &role, bool active = true)
{
    return { { "id", id }, { "username", id }, { "email", nullptr }, { "display_name", name }, { "role", role },
        { "status", active ? "active" : "disabled" }, { "must_change_password", false }, { "locked", false } };
}

// One person's workload entry; the overdue and due-soon counts stay at 0, so tests vary the open
// count and the level.
Json load(const std::string &id, const std::string &name, int open, const std::string &level)
{
    return { { "user_id", id }, { "display_name", name }, { "open", open }, { "overdue", 0 }, { "due_soon", 0 },
        { "level", level } };
}

class FormTest : public TasksTest
{
protected:
    void SetUp() override
    {
        TasksTest::SetUp();
        // The handler reads members when the request comes, not now, so a test can still change it
        // before it opens the form. The workload handler below does the same with loads.
        server.on("GET", "/team/members", [this](const RecordedRequest &) {
            return FakeResponse::json(200, encodeJson(members));
        });
        server.on("GET", "/team/settings",
            FakeResponse::json(200, R"({"managers_can_manage_employees":false,"can_manage":true})"));
        server.on("GET", "/tasks/workload", [this](const RecordedRequest &) {
            return FakeResponse::json(200, encodeJson(loads));
        });
    }

    // Opens "Nueva tarea" from the screen and waits for the chips.
    TaskFormDialog *newTaskForm(Account account = ownerAccount())
    {
        openLoaded(std::move(account));
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        auto *form = topDialog<TaskFormDialog>();
        EXPECT_NE(form, nullptr);
        // In the personal space the form has no people chooser, and waiting for chips would then
        // fail.
        if (form && form->people()) {
            EXPECT_TRUE(spinUntil([&] { return !form->people()->chips().empty(); }));
        }
        settle();
        return form;
    }
    FilterChip *chip(TaskFormDialog *form, const QString &id)
    {
        // Chips are found by object name, "member-" and the id. The result is null for a person
        // without a chip.
        return form->findChild<FilterChip *>(QStringLiteral("member-") + id);
    }
    void type(TaskFormDialog *form, const QString &title)
    {
        // Real key events go in at the cursor and nothing is cleared first, so a test that types a
        // second title clears the field itself.
        form->titleField()->lineEdit()->setFocus();
        QTest::keyClicks(form->titleField()->lineEdit(), title);
    }
    void save(TaskFormDialog *form) { QTest::mouseClick(form->saveButton(), Qt::LeftButton); }
    QStringList chipIds(TaskFormDialog *form)
    {
        QStringList ids;
        // "member-" is seven characters long, so "member-u-ana" gives "u-ana". The order is that
        // of the chips, which ChipsFollowTheRole compares too.
        for (FilterChip *c : form->people()->chips())
            ids << c->objectName().mid(7);
        return ids;
    }

    // One owner, one manager, two employees and a disabled employee who must get no chip. The "&"
    // in one name would be taken for a mnemonic if a chip showed it unescaped.
    Json members = Json::array({ member("u-ana", "Ana Pérez", "owner"), member("u-marta", "Marta Gil", "manager"),
        member("u-bruno", "Bruno Díaz", "employee"), member("u-luis", "Luis & Co", "employee"),
        member("u-old", "Antiguo", "employee", false) });
    // Empty unless a test fills it before opening the form, so by default nobody is saturated.
    Json loads = Json::array();
};

TEST_F(FormTest, ANewTaskWithOnePersonSendsTheDefaults)
{
    auto *form = newTaskForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->titleWidget()->property("text").toString(), "Nueva tarea");
    drainEvents();
    EXPECT_EQ(QApplication::focusWidget(), form->titleField()->lineEdit());
    type(form, QStringLiteral("Comprar harina"));
    QTest::mouseClick(chip(form, "u-bruno"), Qt::LeftButton);
    save(form);
    ASSERT_TRUE(spinUntil([&] { return !server.requestsTo("POST", "/tasks").empty(); }));
    // Comparing the dumped text also pins the order of the keys and the explicit null for a
    // missing due date, which comparing single values would not.
    EXPECT_EQ(bodyOf(server.requestsTo("POST", "/tasks")[0]).dump(),
        R"({"title":"Comprar harina","description":"","priority":"medium","due_at":null,"assignee_ids":["u-bruno"]})");
    // A successful save closes the form without a further click.
    ASSERT_TRUE(spinUntil([&] { return topDialog() == nullptr; }));
    waitQuiet(server.requestCount());
}

TEST_F(FormTest, TheTitleIsCheckedAndTrimmedAndSomebodyMustBeChosen)
{
    auto *form = newTaskForm();
    ASSERT_NE(form, nullptr);
    // Three blanks trim to nothing, so this title must be refused like an empty one.
    type(form, QStringLiteral("   "));
    QTest::mouseClick(chip(form, "u-bruno"), Qt::LeftButton);
    save(form);
    drainEvents();
    EXPECT_EQ(form->titleField()->errorText(), "Escribe un título");

    // The blanks typed before would otherwise stay in the field.
    form->titleField()->lineEdit()->clear();
    type(form, QStringLiteral("  Hornear  "));
    QTest::mouseClick(chip(form, "u-bruno"), Qt::LeftButton); // chosen no more
    save(form);
    drainEvents();
    EXPECT_TRUE(form->banner()->isVisibleTo(form));
    EXPECT_EQ(form->banner()->message(), "Elige al menos un responsable.");
    // Checked before the third attempt, so both refusals are known to have been made without the
    // server, and the first recorded POST below is that of the valid save.
    EXPECT_TRUE(server.requestsTo("POST", "/tasks").empty());

    QTest::mouseClick(chip(form, "u-luis"), Qt::LeftButton);
    save(form);
    ASSERT_TRUE(spinUntil([&] { return !server.requestsTo("POST", "/tasks").empty(); }));
    const Json body = bodyOf(server.requestsTo("POST", "/tasks")[0]);
    EXPECT_EQ(body["title"], "Hornear");
    EXPECT_EQ(body["assignee_ids"], Json::array({ "u-luis" }));
    waitQuiet(server.requestCount());
}

TEST_F(FormTest, ThePersonalSpaceSendsOnlyTheAccountAndShowsNoPeople)
{
    // The same owner with another space, so any difference in the form comes from the space alone.
    Account personal = ownerAccount();
    personal.space = QStringLiteral("personal");
    auto *form = newTaskForm(personal);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->people(), nullptr);
    EXPECT_EQ(form->findChild<QWidget *>(QStringLiteral("assigneesHeading")), nullptr);
    type(form, QStringLiteral("Mi tarea"));
    save(form);
    ASSERT_TRUE(spinUntil([&] { return !server.requestsTo("POST", "/tasks").empty(); }));
    // Nobody was chosen: "u-ana" is the account's own id, filled in by the form.
    EXPECT_EQ(bodyOf(server.requestsTo("POST", "/tasks")[0])["assignee_ids"], Json::array({ "u-ana" }));
    waitQuiet(server.requestCount());
    // The form must not even ask for the team, since it has nobody to offer.
    EXPECT_TRUE(server.requestsTo("GET", "/team/members").empty());
}

TEST_F(FormTest, ChipsFollowTheRole)
{
    struct Case
    {
        const char *role;
        const char *id;
        QStringList chips;
    };
    // The manager's chips leave out the owner, u-ana. The disabled u-old appears in neither row.
    for (const Case &c : { Case { "owner", "u-ana", { "u-ana", "u-marta", "u-bruno", "u-luis" } },
             Case { "manager", "u-marta", { "u-marta", "u-bruno", "u-luis" } } }) {
        SCOPED_TRACE(c.role);
        Account a = ownerAccount();
        a.role = QString::fromLatin1(c.role);
        // The id changes with the role, so that the account matches its own entry in members.
        a.id = QString::fromLatin1(c.id);
        auto *form = newTaskForm(a);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(chipIds(form), c.chips);
        // A name with "&" shows whole.
        EXPECT_EQ(chip(form, "u-luis")->shownText(), "Luis & Co");
        QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
        // The next round opens a new screen under another account, so this one has to be gone
        // first.
        leave();
    }
}

TEST_F(FormTest, TheWarningNamesTheSaturatedAndTheFreestColleague)
{
    // Shortens the table below. The names go through fromUtf8 because they hold accented letters,
    // while the ids are plain ASCII.
    auto l = [](const char *id, const char *name, int open, LoadLevel level) {
        MemberLoad m;
        m.userId = QString::fromLatin1(id);
        m.displayName = QString::fromUtf8(name);
        m.open = open;
        m.level = level;
        return m;
    };
    // Dani and Eva are both free with 1 open task, and Dani comes first. Carla is free too but has
    // 3. Fran has just 2 but is busy, so he must not be suggested.
    const std::vector<MemberLoad> loads = { l("b", "Bruno Díaz", 5, LoadLevel::saturated),
        l("c", "Carla", 3, LoadLevel::free), l("d", "Dani", 1, LoadLevel::free), l("e", "Eva", 1, LoadLevel::free),
        l("f", "Fran", 2, LoadLevel::busy) };
    struct Case
    {
        const char *name;
        std::vector<QString> chosen;
        std::optional<QString> warning;
    };
    // With Bruno chosen, the free colleagues are Carla (3), Dani (1) and Eva (1): the lowest count
    // wins and the tie goes to the earlier entry, Dani. Once the free ones are all chosen, nobody
    // is left to suggest and the first sentence stands alone. Carla and Fran together give no
    // warning, as neither is saturated.
    const Case cases[] = {
        { "saturated with a free colleague", { "b" },
            QStringLiteral("Bruno Díaz está saturado: 5 pendientes. Dani tiene espacio: 1 pendiente.") },
        { "all free chosen", { "b", "c", "d", "e" }, QStringLiteral("Bruno Díaz está saturado: 5 pendientes.") },
        { "none saturated", { "c", "f" }, std::nullopt },
        { "two free with equal counts", { "b", "c" },
            QStringLiteral("Bruno Díaz está saturado: 5 pendientes. Dani tiene espacio: 1 pendiente.") },
    };
    const std::vector<QString> everybody = { "b", "c", "d", "e", "f" };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PeopleChooser::warningFor(c.chosen, loads, everybody), c.warning);
    }
    // A free colleague without a chip (deactivated, or not offered to this account) is not named.
    EXPECT_EQ(PeopleChooser::warningFor({ "b" }, loads, { "b", "c", "e", "f" }),
        QStringLiteral("Bruno Díaz está saturado: 5 pendientes. Eva tiene espacio: 1 pendiente."));
    // Fran is the one other person offered, and he is busy, so no suggestion follows.
    EXPECT_EQ(PeopleChooser::warningFor({ "b" }, loads, { "b", "f" }), QStringLiteral("Bruno Díaz está saturado: 5 pendientes."));
    // A later entry of an id replaces the earlier one in its place.
    const auto byId = PeopleChooser::loadsById({ l("x", "X", 1, LoadLevel::free), l("y", "Y", 1, LoadLevel::free),
        l("x", "X2", 4, LoadLevel::busy) });
    // Three entries with two ids leave two: X2 in the first place, Y in the second.
    ASSERT_EQ(byId.size(), 2u);
    EXPECT_EQ(byId[0].displayName, "X2");
}

TEST_F(FormTest, ChosenSaturatedPeopleWarnInTheFormWithDotsAndSummaries)
{
    // The deactivated member is free too, and listed first, but has no chip to choose.
    loads = Json::array({ load("u-bruno", "Bruno Díaz", 5, "saturated"), load("u-old", "Antiguo", 0, "free"),
        load("u-luis", "Luis & Co", 0, "free") });
    auto *form = newTaskForm();
    ASSERT_NE(form, nullptr);
    // The chips come from the team and the dots from the workload, which is a separate request.
    // newTaskForm waits for the chips alone, so the dot needs its own wait.
    ASSERT_TRUE(spinUntil([&] { return chip(form, "u-bruno")->dot().has_value(); }));
    EXPECT_EQ(chip(form, "u-bruno")->toolTip(), "5 pendientes");
    EXPECT_EQ(chip(form, "u-bruno")->accessibleDescription(), "Saturado: 5 pendientes");
    // Marta has no workload entry, and without one a chip shows no dot.
    EXPECT_FALSE(chip(form, "u-marta")->dot().has_value());
    // Bruno is saturated but not chosen yet, so there is nothing to warn about.
    EXPECT_EQ(form->people()->warning(), std::nullopt);
    // The warning is read right after the click, so it has to come from loads the form already
    // holds.
    QTest::mouseClick(chip(form, "u-bruno"), Qt::LeftButton);
    EXPECT_EQ(form->people()->warning(),
        QStringLiteral("Bruno Díaz está saturado: 5 pendientes. Luis & Co tiene espacio: 0 pendientes."));
}

TEST_F(FormTest, WithoutTheTeamPermissionNoWorkloadIsAsked)
{
    // This account has the permission to manage tasks and no other.
    auto *form = newTaskForm(ownerAccount({ QStringLiteral("tasks.manage") }));
    ASSERT_NE(form, nullptr);
    waitQuiet(server.requestCount());
    EXPECT_TRUE(server.requestsTo("GET", "/tasks/workload").empty());
}

TEST_F(FormTest, ATeamThatCannotLoadSaysSo)
{
    server.on("GET", "/team/members", FakeResponse::error(500, "server_unavailable", "Fallo"));
    // Opened step by step because newTaskForm expects chips, and none come when the team fails to
    // load.
    openLoaded();
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    auto *form = topDialog<TaskFormDialog>();
    ASSERT_NE(form, nullptr);
    // Looked up before the failure has to have arrived: the banner is there from the start and is
    // hidden until needed.
    auto *failure = form->findChild<NoticeBanner *>(QStringLiteral("teamFailure"));
    ASSERT_TRUE(spinUntil([&] { return failure->isVisibleTo(form); }));
    EXPECT_EQ(failure->message(), "No se pudo cargar el equipo.");
}

// The form on its own, over a save operation the test scripts.
class FormAloneTest : public FormTest
{
protected:
    // Shows the form over the given save function; without a task it starts as a new one. The
    // launched coroutine waits for the dialog to end and then sets closed, which is how a test
    // tells a form that stayed open from one that finished.
    TaskFormDialog *show(TaskFormDialog::OnSave onSave, std::optional<Task> task = std::nullopt)
    {
        auto *form = new TaskFormDialog(*container, ownerAccount(), std::move(onSave), std::move(task));
        launch([this, form]() -> QCoro::Task<> {
            (void)co_await DialogHost::of(root.get())->show(form, DialogOptions { .dismissible = false });
            closed = true;
        });
        drainEvents();
        return form;
    }
    // Has a title and one assignee, so the form can be saved without typing or choosing anything.
    static Task dueTask()
    {
        Task t;
        t.id = QStringLiteral("t1");
        t.title = QStringLiteral("Hornear");
        t.dueAt = QDateTime(QDate(2026, 3, 5), QTime(17, 30));
        t.assignees = { { QStringLiteral("u-bruno"), QStringLiteral("Bruno Díaz") } };
        t.canEdit = true;
        return t;
    }
    bool closed = false;
    std::vector<TaskDraft> drafts;
};

TEST_F(FormAloneTest, QuitarFechaAndDismissedPickers)
{
    // Records the draft and returns a default outcome, which the form takes as success and closes
    // on.
    auto *form = show([this](TaskDraft d) -> QCoro::Task<ChangeOutcome<>> {
        drafts.push_back(d);
        co_return ChangeOutcome<> {};
    }, dueTask());
    EXPECT_EQ(form->titleWidget()->property("text").toString(), "Editar tarea");
    EXPECT_EQ(form->dueButton()->text(), "05/03, 17:30");
    const QDateTime due = *form->dueAt();

    // Date picker dismissed; then the time picker dismissed.
    QTest::mouseClick(form->dueButton(), Qt::LeftButton);
    auto *date = topDialog<DatePickerDialog>();
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->calendar()->firstDayOfWeek(), Qt::Monday);
    EXPECT_EQ(date->calendar()->minimumDate(), QDate(2025, 1, 1));
    EXPECT_EQ(date->calendar()->maximumDate(), QDate(2031, 1, 1));
    // The calendar opens on the task's own date, which lies inside the range checked above.
    EXPECT_EQ(date->calendar()->selectedDate(), QDate(2026, 3, 5));
    QTest::mouseClick(date->cancelButton(), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(form->dueAt(), due);
    // Accepting the date leads on to the time picker. Escaping that one must leave the due date as
    // it was.
    QTest::mouseClick(form->dueButton(), Qt::LeftButton);
    QTest::mouseClick(topDialog<DatePickerDialog>()->acceptButton(), Qt::LeftButton);
    drainEvents();
    auto *time = topDialog<TimePickerDialog>();
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->timeEdit()->time(), QTime(17, 30));
    QTest::keyClick(time, Qt::Key_Escape);
    drainEvents();
    // Escape closes the picker alone; the form under it stays.
    EXPECT_EQ(topDialog(), form);
    EXPECT_EQ(form->dueAt(), due);

    QTest::mouseClick(form->clearDueButton(), Qt::LeftButton);
    EXPECT_EQ(form->dueButton()->text(), "Sin fecha límite");
    EXPECT_FALSE(form->clearDueButton()->isVisibleTo(form));
    save(form);
    ASSERT_TRUE(spinUntil([&] { return closed; }));
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_FALSE(drafts[0].dueAt.has_value());
    // A cleared date reads as null in the JSON, not as an empty string.
    EXPECT_EQ(drafts[0].toJson()["due_at"], nullptr);
}

TEST_F(FormAloneTest, ATimeInTheSpringGapMovesForwardByTheGap)
{
    auto *form = show([this](TaskDraft d) -> QCoro::Task<ChangeOutcome<>> {
        drafts.push_back(d);
        co_return ChangeOutcome<> {};
    }, dueTask());
    QTest::mouseClick(form->dueButton(), Qt::LeftButton);
    auto *date = topDialog<DatePickerDialog>();
    // On this day the clocks go from 02:00 to 03:00, so 02:30 does not exist. Moved forward by the
    // hour of the gap, it becomes 03:30. The test depends on a local time zone with that change.
    date->calendar()->setSelectedDate(QDate(2026, 3, 29));
    QTest::mouseClick(date->acceptButton(), Qt::LeftButton);
    drainEvents();
    auto *time = topDialog<TimePickerDialog>();
    time->timeEdit()->setTime(QTime(2, 30));
    QTest::mouseClick(time->acceptButton(), Qt::LeftButton);
    drainEvents();
    ASSERT_TRUE(form->dueAt().has_value());
    EXPECT_EQ(form->dueAt()->time(), QTime(3, 30));
    save(form);
    ASSERT_TRUE(spinUntil([&] { return closed; }));
    // 03:30 is already summer time, two hours ahead of UTC, hence 01:30Z.
    EXPECT_EQ(drafts[0].toJson()["due_at"], "2026-03-29T01:30:00.000Z");
}

TEST_F(FormAloneTest, AnInitialMomentOutsideTheRangeOpensOnTheNearestDateAndChangesNothing)
{
    Task old = dueTask();
    // Before the calendar's first date, 2025-01-01, so the picker has to open there instead.
    old.dueAt = QDateTime(QDate(2019, 6, 1), QTime(9, 0));
    auto *form = show([](TaskDraft) -> QCoro::Task<ChangeOutcome<>> { co_return ChangeOutcome<> {}; }, old);
    QTest::mouseClick(form->dueButton(), Qt::LeftButton);
    auto *date = topDialog<DatePickerDialog>();
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->calendar()->selectedDate(), QDate(2025, 1, 1));
    QTest::keyClick(date, Qt::Key_Escape);
    drainEvents();
    // The nearest date is used for display in the picker; dismissing it must not carry 2025 into
    // the task.
    EXPECT_EQ(form->dueAt(), old.dueAt);
}

TEST_F(FormAloneTest, WhileSavingBothButtonsAreDisabledAndASecondClickSendsNothing)
{
    // This one goes through the screen and the server instead of show(), as it counts the requests
    // that arrive.
    openLoaded();
    // The answer does not come, which holds the form in its saving state for the checks that
    // follow.
    server.on("POST", "/tasks", FakeResponse::hanging());
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    auto *form = topDialog<TaskFormDialog>();
    ASSERT_TRUE(spinUntil([&] { return !form->people()->chips().empty(); }));
    type(form, QStringLiteral("Hornear"));
    QTest::mouseClick(chip(form, "u-bruno"), Qt::LeftButton);
    save(form);
    ASSERT_TRUE(spinUntil([&] { return server.requestsTo("POST", "/tasks").size() == 1; }));
    EXPECT_TRUE(form->isSaving());
    EXPECT_FALSE(form->saveButton()->isEnabled());
    EXPECT_FALSE(form->cancelButton()->isEnabled());
    EXPECT_EQ(form->saveButton()->text(), "Guardando…");
    // The focus left the disabled button for the title, which is not selected whole: a key typed
    // now adds to it rather than replacing it.
    EXPECT_EQ(QApplication::focusWidget(), form->titleField()->lineEdit());
    EXPECT_TRUE(form->titleField()->lineEdit()->selectedText().isEmpty());
    // Two ways round the disabled button are tried, a programmatic click and Return in the title
    // field. Neither may start a second save.
    form->saveButton()->click(); // even a click that reaches it
    QTest::keyClick(form->titleField()->lineEdit(), Qt::Key_Return);
    waitQuiet(server.requestCount());
    EXPECT_EQ(server.requestsTo("POST", "/tasks").size(), 1u);
}

TEST_F(FormAloneTest, SaveFailuresStayInTheFormAndASentChangeCloses)
{
    struct Case
    {
        const char *name;
        std::function<QCoro::Task<ChangeOutcome<>>(TaskDraft)> onSave;
        QString banner;
    };
    // An ApiFailure shows its own message. Any other exception shows the general text, so
    // "unreadable" must not reach the user.
    const Case cases[] = {
        { "ApiFailure",
            [](TaskDraft) -> QCoro::Task<ChangeOutcome<>> {
                throw ApiFailure(QStringLiteral("forbidden"), QStringLiteral("No tienes permiso."));
                // Not reached, but co_return is what makes the lambda a coroutine: the exception
                // then travels in the task and surfaces when the form awaits it, not from the call
                // itself.
                co_return ChangeOutcome<> {};
            },
            QStringLiteral("No tienes permiso.") },
        { "other failure",
            [](TaskDraft) -> QCoro::Task<ChangeOutcome<>> {
                throw std::runtime_error("unreadable");
                co_return ChangeOutcome<> {};
            },
            BusySubmit::fallbackText },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The round before left it true by cancelling its form.
        closed = false;
        auto *form = show(c.onSave, dueTask());
        save(form);
        ASSERT_TRUE(spinUntil([&] { return form->banner()->isVisibleTo(form); }));
        EXPECT_EQ(form->banner()->message(), c.banner);
        // After a failure the form must be usable again, with the title still in it, so that the
        // user can retry.
        EXPECT_FALSE(form->isSaving());
        EXPECT_TRUE(form->saveButton()->isEnabled());
        EXPECT_EQ(form->saveButton()->text(), "Guardar");
        EXPECT_EQ(form->titleField()->text(), "Hornear");
        EXPECT_FALSE(closed);
        // Cancelling has to work again too, since both buttons are disabled during a save.
        QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] { return closed; }));
    }
}

TEST_F(FormTest, ASaveWhoseReloadFailsClosesTheFormSendsOnceAndSaysSo)
{
    auto *form = newTaskForm();
    ASSERT_NE(form, nullptr);
    type(form, QStringLiteral("Hornear"));
    QTest::mouseClick(chip(form, "u-bruno"), Qt::LeftButton);
    // Changed once the form is open, so the first load and the save itself succeed and the reload
    // after the save is what fails.
    listAnswer = FakeResponse::error(503, "server_unavailable", "Sin conexión con el servicio.");
    save(form);
    ASSERT_TRUE(spinUntil([&] { return topDialog() == nullptr; }));
    // The form has closed by now, so the reload's message appears in the snack bar rather than in
    // the form's banner.
    ASSERT_TRUE(spinUntil([&] { return snackText() == "Sin conexión con el servicio."; }));
    waitQuiet(server.requestCount());
    // The change did go through, so the failed reload must not make the form send it again.
    EXPECT_EQ(server.requestsTo("POST", "/tasks").size(), 1u);
}

TEST_F(FormTest, EditFromTheDetailSendsAPatchOfTheTask)
{
    // The task belongs to u-old, who is disabled in members and so has no chip in the form.
    setList(Json::array({ taskJson("t1", "Hornear", "pending", true, true, { { "u-old", "Antiguo" } }) }));
    server.on("GET", "/tasks/t1", [](const RecordedRequest &) {
        Json d = taskJson("t1", "Hornear");
        d["events"] = Json::array();
        return FakeResponse::json(200, encodeJson(d));
    });
    openLoaded();
    clickCard(0);
    QTest::mouseClick(topDialog<TaskDetailDialog>()->actionButton(QStringLiteral("Editar")), Qt::LeftButton);
    drainEvents();
    auto *form = topDialog<TaskFormDialog>();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(spinUntil([&] { return !form->people()->chips().empty(); }));
    EXPECT_EQ(form->titleField()->text(), "Hornear");
    // Saved with nothing touched, so what is sent shows what the form took over from the task.
    save(form);
    ASSERT_TRUE(spinUntil([&] { return server.requestsTo("PATCH", "/tasks/t1").size() == 1; }));
    // A person without a chip (no longer active) stays chosen and is sent.
    EXPECT_EQ(bodyOf(server.requestsTo("PATCH", "/tasks/t1")[0])["assignee_ids"], Json::array({ "u-old" }));
    waitQuiet(server.requestCount());
}

} // namespace

// The session ends while a dialog of the screen is open: the screen goes, and its dialogs with it
// (the form with its date picker over it, the detail, the delete question), so none stays over the
// sign-in view; nothing is sent.
TEST_F(FormTest, TheScreensDialogsGoWithIt)
{
    setList(Json::array({ taskJson("t1", "Hornear") }));
    Json detail = taskJson("t1", "Hornear");
    detail["events"] = Json::array();
    server.on("GET", "/tasks/t1", FakeResponse::json(200, encodeJson(detail)));
    enum class Open { formWithPicker, detail, confirm };
    for (const Open open : { Open::formWithPicker, Open::detail, Open::confirm }) {
        SCOPED_TRACE(int(open));
        if (open == Open::formWithPicker) {
            // newTaskForm opens the screen itself; the other two cases do so in their own branch.
            TaskFormDialog *form = newTaskForm();
            ASSERT_NE(form, nullptr);
            QTest::mouseClick(form->dueButton(), Qt::LeftButton);
            drainEvents();
            ASSERT_NE(topDialog<DatePickerDialog>(), nullptr);
        } else {
            openLoaded();
            clickCard(0);
            drainEvents();
            auto *detail = topDialog<TaskDetailDialog>();
            ASSERT_NE(detail, nullptr);
            if (open == Open::confirm) {
                QTest::mouseClick(detail->findChild<QPushButton *>(QStringLiteral("deleteButton")), Qt::LeftButton);
                // The delete question is left open and unanswered, so that leaving the screen
                // meets it in that state.
                ASSERT_TRUE(spinUntil([&] { return topDialog<ConfirmDialog>() != nullptr; }));
            }
        }
        leave();
        // The host must end up with no dialogs at all: looking just at the top one could not tell
        // how many were stacked. It spins because they may go a few events after the screen.
        EXPECT_TRUE(spinUntil([&] { return DialogHost::of(root.get())->dialogs().isEmpty(); }));
        waitQuiet(server.requestCount());
        EXPECT_TRUE(sent("POST").empty());
        // Matters most for the delete question: its disappearance must not count as a yes.
        EXPECT_TRUE(sent("DELETE").empty());
    }
}
