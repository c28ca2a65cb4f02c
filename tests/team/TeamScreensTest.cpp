/*
 * Drives the team, company and report screens against a scripted server, then compares the row
 * painting helpers with plain Qt painting. In the first part a fixture holds one answer per kind
 * of request; a test sets an answer, opens a screen, clicks through it, and checks the widgets,
 * the dialogs and the recorded requests. Time moves only when the test advances the scheduler or
 * spins the event loop, so actions are followed by a settle or a wait. The second part needs no
 * server: each case paints the same thing twice over the same background, once through Qt's own
 * calls and once through the helper, and allows no differing pixel.
 */
#include "LinePicture.h"
#include "PixelCount.h"
#include "../teamwork/TeamworkFixture.h"

#include "core/motion/MotionSettings.h"
#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/AddActionButton.h"
#include "core/widgets/ConfirmDialog.h"
#include "core/widgets/CrossFadeStack.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/KivoSwitch.h"
#include "core/widgets/KivoTextField.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/NoticeBanner.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/PrimaryButton.h"
#include "core/widgets/SnackBarHost.h"
#include "core/widgets/TextPaint.h"
#include "features/companion/presentation/ClampedText.h"
#include "features/companion/presentation/ScreenError.h"
#include "features/team/application/TeamController.h"
#include "features/team/data/TeamReportProvider.h"
#include "features/team/presentation/CompanyScreen.h"
#include "features/team/presentation/MemberFormDialog.h"
#include "features/team/presentation/RowLines.h"
#include "features/team/presentation/TeamReportScreen.h"
#include "features/team/presentation/TeamScreen.h"
#include "features/team/presentation/TemporaryPasswordDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QtTest/QTest>

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

namespace {

// Builds one member as the server would send it. The username is the id without its first two
// characters, so "u-carla" gives "carla"; an id shorter than two characters would make substr
// throw.
Json memberJson(const std::string &id, const std::string &name, const std::string &role, bool active = true,
    bool locked = false, bool mustChange = false)
{
    return { { "id", id }, { "username", id.substr(2) }, { "email", nullptr }, { "display_name", name },
        { "role", role }, { "status", active ? "active" : "disabled" }, { "must_change_password", mustChange },
        { "locked", locked } };
}

// The display name is fixed, as only the id, role and permissions vary between tests. The id
// decides which row counts as the account's own.
Account account(const QString &id, const QString &role, QSet<QString> permissions)
{
    Account a;
    a.id = id;
    a.displayName = QStringLiteral("Ana Torres");
    a.role = role;
    a.permissions = std::move(permissions);
    return a;
}

// Both accounts use the id "u-ana", which is also in the default member list, so there is a row of
// their own to recognise. They differ in role and in "team.settings"; the tests expect the
// managers switch for this one and none for manager().
Account owner() { return account("u-ana", "owner", { "team.view", "team.settings" }); }
Account manager() { return account("u-ana", "manager", { "team.view" }); }

// Fixture with a real window and a scripted server. The request handlers read the answer fields
// when a request arrives, so assigning a field changes the next answer without registering a
// handler again, even while a screen is open.
class TeamScreensTest : public TeamworkTest
{
protected:
    // The base runs first because the container and the server used below belong to it. The window
    // is shown here since child widgets only report themselves visible, as the banner test
    // requires, when their window is.
    void SetUp() override
    {
        TeamworkTest::SetUp();
        root = std::make_unique<QWidget>();
        container->attachTo(root.get());
        root->resize(1000, 720);
        root->show();
        // Qt gives keyboard focus only to widgets of the active window, and the tests type into
        // fields and press Escape.
        QApplication::setActiveWindow(root.get());
        // The path picks the answer: members, settings, and the company for any other GET below
        // /team/.
        server.on("GET", "/team/*", [this](const RecordedRequest &r) {
            if (r.path() == "/team/members")
                return membersAnswer;
            if (r.path() == "/team/settings")
                return settingsAnswer;
            return companyAnswer;
        });
        // Creating a member and resetting a password share an answer because both return a
        // temporary password. Other POSTs get the plain action answer, which PATCH uses as well.
        server.on("POST", "/team/*", [this](const RecordedRequest &r) {
            if (r.path().endsWith("/reset-password") || r.path() == "/team/members")
                return accessAnswer;
            return actionAnswer;
        });
        server.on("PATCH", "/team/*", [this](const RecordedRequest &) { return actionAnswer; });
        server.on("GET", "/reports/team", [this](const RecordedRequest &) { return reportAnswer; });
        // membersAnswer has no initial value, so it must be set before a screen loads. The four
        // rows cover the account itself, an ordinary employee, an employee who is disabled, locked
        // and due to change the password, and a second owner.
        setMembers(Json::array({ memberJson("u-ana", "Ana Torres", "owner"), memberJson("u-carla", "Carla Gómez", "employee"),
            memberJson("u-fabio", "Fabio Ruiz", "employee", false, true, true), memberJson("u-olga", "Olga Paz", "owner") }));
    }
    // The order matters: the snack bar is looked up through root, so it is cleared while root
    // exists, and root takes its child screens with it before the base dismantles the container
    // they were built on.
    void TearDown() override
    {
        SnackBarHost::of(root.get())->clear();
        root.reset();
        TeamworkTest::TearDown();
    }
    void setMembers(const Json &j) { membersAnswer = FakeResponse::json(200, encodeJson(j)); }
    // Brings the interface to rest after an action. Deferred deletions are sent explicitly because
    // ordinary event processing may leave them queued; then pending events run, the scheduler
    // moves on by a second, and a second drain handles whatever the expired timers posted.
    void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        drainEvents();
        scheduler.advance(1000ms);
        drainEvents();
    }
    // Opens the screen as a child of root and waits for its data. It expects the key "team-data",
    // so a test that wants a failed first load has to build the screen itself, as the malformed
    // answers test does. The size comes from root, so resize root beforehand.
    TeamScreen *openTeam(Account a = owner())
    {
        team = new TeamScreen(*container, std::move(a), root.get());
        team->setGeometry(root->rect());
        team->show();
        EXPECT_TRUE(spinUntil([&] { return team->body()->currentKey() == "team-data"; }));
        settle();
        return team;
    }
    // Gives -1 when the id is not listed. Rows can move when the list reloads, so look the row up
    // again instead of keeping the number.
    int rowOf(const QString &id)
    {
        for (int i = 0; i < team->model()->rowCount(); ++i)
            if (team->model()->at(i).member.id == id)
                return i;
        return -1;
    }
    // The menu button is an area within the list and not a widget of its own, so the click goes to
    // the list's viewport at the centre of that area. The result can be null when no menu opened,
    // and callers assert on it before use.
    QMenu *clickMenu(const QString &id)
    {
        const QRect r = team->menuButtonRect(rowOf(id));
        EXPECT_FALSE(r.isEmpty());
        QTest::mouseClick(team->list()->viewport(), Qt::LeftButton, {}, r.center());
        settle();
        return team->openMenu();
    }
    // Keeps the order of the entries, so comparing the result with a list also checks their order.
    static QStringList labels(QMenu *menu)
    {
        QStringList out;
        for (QAction *a : menu->actions())
            out << a->text();
        return out;
    }
    // Clicks the entry with exactly this label, as a user would, instead of triggering the action.
    // The menu must not be null. It returns straight after the click because the menu may be gone
    // once events have run, and the loop must not touch it again. A missing label records a
    // failure but lets the test go on.
    void choose(QMenu *menu, const QString &label)
    {
        for (QAction *a : menu->actions())
            if (a->text() == label) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                settle();
                return;
            }
        ADD_FAILURE() << "no entry " << label.toStdString();
    }
    // Null means either that no dialog is open or that the top one is of another type. With the
    // default QWidget it can only mean that none is open, which is how the tests check that
    // everything was closed.
    template<typename T = QWidget>
    T *topDialog()
    {
        return qobject_cast<T *>(DialogHost::of(root.get())->topDialog());
    }
    QString snackText() { return SnackBarHost::of(root.get())->currentMessage(); }
    std::vector<RecordedRequest> sent(const QByteArray &method, const QByteArray &path) const
    {
        return server.requestsTo(method, path);
    }

    ScopedMotionSettings motion { true };
    FakeResponse membersAnswer;
    // The setting is off while can_manage is true: the switch starts off, and a manager works
    // without the extra right.
    FakeResponse settingsAnswer = FakeResponse::json(200, R"({"managers_can_manage_employees":false,"can_manage":true})");
    FakeResponse companyAnswer = FakeResponse::json(200, R"({"name":"Panadería Torres","members":12})");
    FakeResponse actionAnswer = FakeResponse::json(200, "{}");
    // The member and the password come in one answer. The password text is compared literally in
    // the tests, on the label and on the clipboard.
    FakeResponse accessAnswer = FakeResponse::json(200, encodeJson(Json { { "member", memberJson("u-carla", "Carla Gómez", "employee") },
        { "temporary_password", "Kx7-pq92-Lm" } }));
    // The tests that open the report replace this before they build the screen.
    FakeResponse reportAnswer = FakeResponse::json(200, "{}");
    std::unique_ptr<QWidget> root;
    // Owned by root as its child. A test that deletes it earlier must not use it again until
    // openTeam() has set a new one.
    TeamScreen *team = nullptr;
};

// What a row offers depends on the member's state: a locked member gets "Desbloquear", and
// "Reactivar" takes the place of "Desactivar" for a disabled one. The account's own row and other
// owners have no menu at all.
TEST_F(TeamScreensTest, RowsTagsAndMenus)
{
    openTeam();
    // Stops the test here when the list is short, because the lines below read rows by index.
    ASSERT_EQ(team->model()->rowCount(), 4);
    // Own row: " (tú)" and no menu; another owner: no menu.
    EXPECT_EQ(TeamScreen::titleOf(team->model()->at(0).member, team->model()->at(0).own), PlainLabel::isolate(QStringLiteral("Ana Torres")) + QStringLiteral(" (tú)"));
    // An empty rectangle is how the screen says that a row has no menu button.
    EXPECT_TRUE(team->menuButtonRect(rowOf("u-ana")).isEmpty());
    EXPECT_TRUE(team->menuButtonRect(rowOf("u-olga")).isEmpty());
    // Locked, deactivated employee; active one.
    QMenu *menu = clickMenu("u-fabio");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(labels(menu), QStringList({ "Editar", "Restablecer contraseña", "Desbloquear", "Reactivar" }));
    // The first menu is closed and settled before the next click, so that openMenu() below can
    // only give the menu of the second row.
    menu->close();
    settle();
    menu = clickMenu("u-carla");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(labels(menu), QStringList({ "Editar", "Restablecer contraseña", "Desactivar" }));
    menu->close();
    // Deactivated and must change the password: "Desactivada", not "Contraseña pendiente".
    QStringList tags;
    for (const auto &t : TeamScreen::tagsOf(team->model()->at(rowOf("u-fabio")).member))
        tags << t.text;
    // Compared in order: the role first, then the account's status, then the lock.
    EXPECT_EQ(tags, QStringList({ "Empleado", "Desactivada", "Bloqueada" }));
    // A name of blanks has no letter to show and falls back to "?". In the next line the leading
    // space is skipped and the letter raised beyond ASCII, from "ñ" to "Ñ".
    EXPECT_EQ(TeamScreen::initialOf(QStringLiteral("   ")), "?");
    EXPECT_EQ(TeamScreen::initialOf(QStringLiteral(" ñandú")), "Ñ");
}

// "Nueva persona" is a filled button with its label, 44 high, also where other add buttons shrink.
TEST_F(TeamScreensTest, NuevaPersonaKeepsItsLabelOnANarrowWindow)
{
    // The two widths lie on either side of 360, where the shared rule changes shape: at 1000 it
    // gives the labelled button and at 340 the icon alone.
    for (const int width : { 1000, 340 }) {
        SCOPED_TRACE(width);
        root->resize(width, 700);
        // Checks the premise first. If the shared rule no longer shrank buttons at 340, the checks
        // below would pass without showing that this button is an exception.
        ASSERT_EQ(AddActionButton::shapeFor(width, 1.0),
            width < 360 ? AddActionButton::Shape::iconOnly : AddActionButton::Shape::labelled);
        openTeam();
        auto *add = team->findChild<AddActionButton *>(QStringLiteral("addMember"));
        ASSERT_NE(add, nullptr);
        EXPECT_EQ(add->shape(), AddActionButton::Shape::labelled);
        EXPECT_EQ(add->text(), QStringLiteral("Nueva persona"));
        EXPECT_GE(add->height(), 44);
        // A labelled shape alone does not prove that the text fits, so the width is measured
        // against the label in the button's own font.
        EXPECT_GE(add->width(), add->fontMetrics().horizontalAdvance(add->text()));
        // The next round opens a new screen at another size, so the old one must be gone;
        // otherwise two would lie on the same window.
        delete team;
        settle();
    }
}

// Goes through the ways of leaving the confirmation without agreeing: the cancel button, a click
// beside the dialog and Escape.
TEST_F(TeamScreensTest, AConfirmationClosedAnyOtherWaySendsNothing)
{
    openTeam();
    // Taken once the screen has loaded, so its own requests are not counted. The comparison at the
    // end covers requests of any kind, including a needless reload of the list.
    const int before = server.requestCount();
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        choose(clickMenu("u-carla"), "Desactivar");
        auto *confirm = topDialog<ConfirmDialog>();
        ASSERT_NE(confirm, nullptr);
        if (way == 0) {
            QTest::mouseClick(confirm->cancelButton(), Qt::LeftButton);
        } else if (way == 1) {
            auto *host = DialogHost::of(root.get());
            // The corner of the host lies away from the dialog. childAt finds whichever child
            // covers that point, and the click goes to it, as a real click would.
            QTest::mouseClick(host->childAt(5, 5), Qt::LeftButton, {}, QPoint(5, 5));
        } else {
            QTest::keyClick(confirm, Qt::Key_Escape);
        }
        settle();
        EXPECT_EQ(topDialog(), nullptr);
    }
    EXPECT_EQ(server.requestCount(), before);
}

// A reset gives a password that the person has to read, and the reload that follows may fail. The
// test holds the two apart: the password comes up first, the error waits until the dialog is
// closed, and the dialog goes away only through its own button.
TEST_F(TeamScreensTest, APasswordIsAlwaysShownFirstAndClosesOnlyThroughItsButton)
{
    openTeam();
    // The reload after the reset fails: the password, then the snack bar.
    membersAnswer = FakeResponse::error(500, "server_unavailable", "El servicio no responde.");
    choose(clickMenu("u-carla"), "Restablecer contraseña");
    auto *confirm = topDialog<ConfirmDialog>();
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return topDialog<TemporaryPasswordDialog>() != nullptr; }));
    auto *password = topDialog<TemporaryPasswordDialog>();
    EXPECT_EQ(password->passwordLabel()->text(), "Kx7-pq92-Lm");
    // The failed reload must not be announced while the password is on show; its message is
    // expected further down, after the done button.
    EXPECT_TRUE(snackText().isEmpty());
    // Neither Escape nor a click outside closes it.
    QTest::keyClick(password, Qt::Key_Escape);
    QTest::mouseClick(DialogHost::of(root.get())->childAt(5, 5), Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    // Compares the pointer and not only the type, so a dialog that closed and came up again would
    // fail too.
    ASSERT_EQ(topDialog<TemporaryPasswordDialog>(), password);
    // "Copiar" twice: "Copiada", and the password on the clipboard.
    QTest::mouseClick(password->copyButton(), Qt::LeftButton);
    QTest::mouseClick(password->copyButton(), Qt::LeftButton);
    EXPECT_EQ(password->copyButton()->text(), "Copiada");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Kx7-pq92-Lm");
    QTest::mouseClick(password->doneButton(), Qt::LeftButton);
    // The message held back until now appears once the dialog is gone, which shows that it was
    // delayed and not lost.
    ASSERT_TRUE(spinUntil([&] { return snackText() == "El servicio no responde."; })) << snackText().toStdString();
    EXPECT_EQ(topDialog(), nullptr);

    // The screen is left while the reset runs: the password shows on the window.
    SnackBarHost::of(root.get())->clear();
    // The list answers normally again, so the second half is about the late password alone.
    setMembers(Json::array({ memberJson("u-ana", "Ana Torres", "owner"), memberJson("u-carla", "Carla Gómez", "employee") }));
    // The delay of 200 ms keeps the reset running long enough for the screen to be deleted in the
    // meantime. Another password tells this answer from the first one.
    accessAnswer = FakeResponse::json(200, encodeJson(Json { { "member", memberJson("u-carla", "Carla Gómez", "employee") },
        { "temporary_password", "Zz9-late-Pw" } })).after(200ms);
    choose(clickMenu("u-carla"), "Restablecer contraseña");
    QTest::mouseClick(topDialog<ConfirmDialog>()->confirmButton(), Qt::LeftButton);
    // Waits for two requests because the reset in the first half is already recorded. Without the
    // count, the screen could be deleted before the second reset was sent.
    ASSERT_TRUE(spinUntil([&] { return !sent("POST", "/team/members/u-carla/reset-password").empty() && sent("POST", "/team/members/u-carla/reset-password").size() == 2; }));
    // Deleting the screen here stands for leaving the page. The dialog belongs to the window's
    // host and not to the screen, so it can still come up afterwards.
    delete team;
    team = nullptr;
    ASSERT_TRUE(spinUntil([&] { return topDialog<TemporaryPasswordDialog>() != nullptr; }));
    EXPECT_EQ(topDialog<TemporaryPasswordDialog>()->passwordLabel()->text(), "Zz9-late-Pw");
}

// With the setting off, a manager can still add people, but the form offers no choice of role. A
// new member is sent as an employee, and an edit leaves the role out altogether.
TEST_F(TeamScreensTest, AManagerWithoutTheSettingAddsEmployeesAndEditsWithoutRole)
{
    openTeam(manager());
    EXPECT_EQ(team->managersSwitch(), nullptr);
    ASSERT_NE(team->addButton(), nullptr);
    QTest::mouseClick(team->addButton(), Qt::LeftButton);
    settle();
    auto *form = topDialog<MemberFormDialog>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->roleChoice(), nullptr);
    // The blanks around the name are typed on purpose: "  Nuevo Empleado " must reach the server
    // as "Nuevo Empleado".
    QTest::keyClicks(form->nameField()->lineEdit(), QStringLiteral("  Nuevo Empleado "));
    QTest::keyClicks(form->usernameField()->lineEdit(), QStringLiteral("nuevo.e"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // A create closes the form and shows the password.
    ASSERT_TRUE(spinUntil([&] { return topDialog<TemporaryPasswordDialog>() != nullptr; }));
    const Json body = bodyOf(sent("POST", "/team/members").at(0));
    // Nobody chose a role in the form, yet the request has to name one when it creates a member.
    EXPECT_EQ(body["role"], "employee");
    EXPECT_EQ(body["display_name"], "Nuevo Empleado");
    // An address left blank is sent as null and not as an empty string.
    EXPECT_TRUE(body["email"].is_null());
    QTest::mouseClick(topDialog<TemporaryPasswordDialog>()->doneButton(), Qt::LeftButton);
    settle();

    choose(clickMenu("u-carla"), "Editar");
    form = topDialog<MemberFormDialog>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->roleChoice(), nullptr);
    // Saved without changing a field; a request is still expected, and its body shows what an edit
    // sends by itself.
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !sent("PATCH", "/team/members/u-carla").empty(); }));
    const Json edit = bodyOf(sent("PATCH", "/team/members/u-carla").at(0));
    // Looks for the key itself, so a role sent as null would fail as well. The username is checked
    // in the same way because an edit must not send it.
    EXPECT_FALSE(edit.contains("role"));
    EXPECT_FALSE(edit.contains("username"));
}

// Tests the form alone, with a callback in place of the controller. Whether a draft is accepted
// shows in the number of times the callback runs.
TEST_F(TeamScreensTest, TheFormsRulesOnNamesAndAddresses)
{
    struct Case
    {
        QString username, email;
        bool passes;
    };
    const Case cases[] = {
        { "abc", "", true }, { QString(50, 'a'), "", true }, { "ab", "", false }, { QString(51, 'a'), "", false },
        { QStringLiteral("josé"), "", false }, { "a b", "", false }, { "abc", "a@b", false }, { "abc", "a@b.c", true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.username.toStdString() + " " + c.email.toStdString());
        int saves = 0;
        // The count is captured by reference and lives for one round of the loop, so the form has
        // to be finished with before the round ends.
        auto *form = new MemberFormDialog([&saves](MemberDraft) -> QCoro::Task<> {
            ++saves;
            co_return;
        }, true);
        auto task = DialogHost::of(root.get())->show(form, DialogOptions { false });
        settle();
        form->nameField()->setText(QStringLiteral("Nombre"));
        form->usernameField()->setText(c.username);
        form->emailField()->setText(c.email);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        settle();
        // An accepted draft must be saved exactly once, so a second call for one click would fail
        // too.
        EXPECT_EQ(saves, c.passes ? 1 : 0);
        // A refused form stays open and would lie above the one of the next case, so it is closed
        // here. One that saved is left to close by itself.
        if (!c.passes)
            DialogHost::done(form);
        settle();
    }
}

// A switch the server refuses must not end up showing a setting that was never stored.
TEST_F(TeamScreensTest, ARefusedSwitchStaysAndSaysWhy)
{
    openTeam();
    ASSERT_NE(team->managersSwitch(), nullptr);
    EXPECT_FALSE(team->managersSwitch()->isOn());
    // Set after the screen has loaded, so only the change of the switch meets the refusal.
    actionAnswer = FakeResponse::error(403, "forbidden", "Solo el dueño puede cambiarlo.");
    QTest::mouseClick(team->managersSwitch(), Qt::LeftButton);
    // The switch was off before the click too, so its position alone would not show that anything
    // happened. Waiting for the server's message makes sure that the refusal has arrived before
    // the position is read.
    ASSERT_TRUE(spinUntil([&] { return snackText() == "Solo el dueño puede cambiarlo."; }));
    EXPECT_FALSE(team->managersSwitch()->isOn());
}

// The answers are valid JSON with status 200 but lack fields, so it is the reading that fails and
// not the request. Each screen must then show its own fixed text instead of a parser's message.
TEST_F(TeamScreensTest, MalformedAnswersShowTheirFixedTextWithARetry)
{
    // A member with nothing but an id; the company below lacks its count of people, and the report
    // its totals.
    setMembers(Json::array({ Json { { "id", "x" } } }));
    companyAnswer = FakeResponse::json(200, R"({"name":"x"})");
    reportAnswer = FakeResponse::json(200, R"({"members":[]})");
    auto *t = new TeamScreen(*container, owner(), root.get());
    auto *c = new CompanyScreen(*container, root.get());
    auto *r = new TeamReportScreen(*container, root.get());
    const std::pair<CrossFadeStack *, QString> cases[] = {
        { t->body(), TeamScreen::loadFailureText },
        { c->body(), CompanyScreen::loadFailureText },
        { r->body(), TeamReportScreen::loadFailureText },
    };
    // The binding is copied into the capture by name because not every compiler lets a lambda
    // capture a structured binding directly.
    for (const auto &[body, text] : cases) {
        SCOPED_TRACE(text.toStdString());
        // The keys carry the screen's name in front, such as "company-error", so comparing only
        // the ending serves all three.
        ASSERT_TRUE(spinUntil([&, body = body] { return body->currentKey().endsWith("-error"); }));
        auto *error = qobject_cast<ScreenError *>(body->current());
        EXPECT_EQ(error->messageText()->text(), text);
        EXPECT_EQ(error->retryButton()->text(), "Reintentar");
    }
    // A lost session shows its message on the company page and the report without ending the session.
    tokens->setToken(std::nullopt);
    // The screens are deleted and the container's releases flushed before new ones are built.
    // Otherwise the new screens could find the earlier failure still kept and show its text
    // instead of loading without a token.
    delete c;
    delete r;
    settle();
    container->flushReleases();
    c = new CompanyScreen(*container, root.get());
    r = new TeamReportScreen(*container, root.get());
    ASSERT_TRUE(spinUntil([&] { return c->body()->currentKey() == "company-error" && r->body()->currentKey() == "report-error"; }));
    EXPECT_EQ(qobject_cast<ScreenError *>(c->body()->current())->messageText()->text(), "Inicia sesión de nuevo.");
    EXPECT_EQ(qobject_cast<ScreenError *>(r->body()->current())->messageText()->text(), "Inicia sesión de nuevo.");
    // Showing the message is as far as these two pages go: no expiry of the session may have been
    // counted.
    EXPECT_EQ(expirations(), 0);
}

// Follows the company page through loading, a refused name, a successful save and a save still
// under way, checking what each sends.
TEST_F(TeamScreensTest, TheCompanyPageCountsRenamesTrimmedAndReloadsNothing)
{
    // Only 1 takes the singular; 0 goes with the plural, as in "0 personas activas".
    EXPECT_EQ(CompanyScreen::activeText(1), "1 persona activa");
    EXPECT_EQ(CompanyScreen::activeText(0), "0 personas activas");
    EXPECT_EQ(CompanyScreen::activeText(12), "12 personas activas");
    auto *company = new CompanyScreen(*container, root.get());
    company->setGeometry(root->rect());
    company->show();
    ASSERT_TRUE(spinUntil([&] { return company->body()->currentKey() == "company-data"; }));
    EXPECT_EQ(company->countLabel()->text(), "12 personas activas");
    EXPECT_EQ(company->nameField()->text(), "Panadería Torres");
    // Blank: refused, nothing sent.
    company->nameField()->setText(QStringLiteral("   "));
    QTest::mouseClick(company->saveButton(), Qt::LeftButton);
    settle();
    // The refusal is shown at the field. Blanks count as no name because the text is trimmed
    // before it is judged.
    EXPECT_EQ(company->nameField()->errorText(), "Escribe el nombre");
    EXPECT_TRUE(sent("PATCH", "/team/company").empty());
    // Padded: sent trimmed; "Datos guardados."
    company->nameField()->setText(QStringLiteral("  Panadería Torres e Hijos "));
    QTest::mouseClick(company->saveButton(), Qt::LeftButton);
    // isVisible() is true only when the parents are shown too, which is why the page was shown
    // above and not just built.
    ASSERT_TRUE(spinUntil([&] { return company->banner()->isVisible(); }));
    EXPECT_EQ(company->banner()->message(), "Datos guardados.");
    EXPECT_EQ(bodyOf(sent("PATCH", "/team/company").at(0))["name"], "Panadería Torres e Hijos");
    // A second save removes the message while it runs; nothing is reloaded after it.
    actionAnswer = FakeResponse::hanging();
    QTest::mouseClick(company->saveButton(), Qt::LeftButton);
    // The first save is already recorded, so the second request makes two. Once it is on its way,
    // the old message must be gone.
    ASSERT_TRUE(spinUntil([&] { return sent("PATCH", "/team/company").size() == 2; }));
    EXPECT_FALSE(company->banner()->isVisible());
    EXPECT_TRUE(company->isSaving());
    // The single GET is the one that opened the page. The first save has finished by now, so a
    // reload after it would have made this two.
    EXPECT_EQ(sent("GET", "/team/company").size(), 1u);
}

// Looks at the report without late tasks first, then changes the answer and has the same screen
// load again, so both the absence and the arrival of the warning are covered.
TEST_F(TeamScreensTest, TheReportShowsTotalsPeopleAndLateTasks)
{
    // The totals and the late tasks are separate fields. The screen shows what it is given, so the
    // second half has to change both.
    Json report = { { "members", Json::array({ Json { { "name", "Carla" }, { "pending", 2 }, { "overdue", 0 }, { "completed_this_month", 7 } } }) },
        { "total_pending", 2 }, { "total_overdue", 0 }, { "total_completed_this_month", 7 }, { "overdue", Json::array() } };
    reportAnswer = FakeResponse::json(200, encodeJson(report));
    auto *screen = new TeamReportScreen(*container, root.get());
    screen->setGeometry(root->rect());
    screen->show();
    ASSERT_TRUE(spinUntil([&] { return screen->body()->currentKey() == "report-data"; }));
    const AppPalette &pal = AppPalette::of(screen);
    EXPECT_EQ(screen->figure(1)->text(), "0");
    // An invalid property means that no colour was set, so the figure keeps its ordinary one. The
    // total of late tasks is coloured only when it is above zero.
    EXPECT_FALSE(screen->figure(1)->property("kivoColor").isValid());
    // With no late tasks the list is not created at all, so null is expected here and not an empty
    // list.
    EXPECT_EQ(screen->lateRows(), nullptr);
    EXPECT_EQ(screen->memberRows()->rows().at(0).subtitle, "2 pendientes · 0 atrasadas · 7 hechas este mes");

    report["total_overdue"] = 1;
    report["overdue"] = Json::array({ Json { { "title", "Inventario" }, { "due_at", "2026-03-05T10:00:00" }, { "assignees", Json::array() } } });
    reportAnswer = FakeResponse::json(200, encodeJson(report));
    // Makes the provider ask the server again. The handler reads reportAnswer at that moment, so
    // the answer has to be in place before this call.
    container->invalidate(teamReportProvider);
    ASSERT_TRUE(spinUntil([&] { return screen->lateRows() != nullptr; }));
    EXPECT_EQ(screen->figure(1)->property("kivoColor").value<QColor>(), pal.warning);
    // The date is written as day and month without leading zeros, so 2026-03-05 becomes "5/3". A
    // task with no assignees says so instead of leaving the place blank.
    EXPECT_EQ(screen->lateRows()->rows().at(0).subtitle, "Vencía el 5/3 · Sin responsable");
}

} // namespace

// The rows' divider painted as a fill with its two ends through the line is, pixel for pixel, the
// antialiased line it stands for, over a background of every colour: at several lengths, places,
// colours and pixel ratios, on clear and opaque pictures, and where it falls back to the line.
TEST(TeamRowLinesTest, ADividerInPiecesIsTheAntialiasedLinePixelForPixel)
{
    // The cases go beyond ordinary rows. With a translucent colour, a pixel painted by two of the
    // pieces would come out stronger than in a single line, and at a ratio of 1.5 the edges no
    // longer fall on whole device pixels.
    const struct
    {
        const char *name;
        int x0, x1, row;
        QRgb color;
        QPoint offset;
        qreal ratio;
        QImage::Format format;
    } cases[] = {
        { "a light row's", 80, 1159, 63, 0xFFE2D8F5, { 0, 0 }, 1, QImage::Format_ARGB32_Premultiplied },
        { "a dark row's, on an opaque window", 80, 389, 71, 0xFF31294B, { 0, 0 }, 1, QImage::Format_RGB32 },
        { "moved by the painter", 81, 300, 40, 0xFF123456, { 7, 3 }, 1, QImage::Format_RGB32 },
        { "twice the pixels", 80, 599, 63, 0xFFE2D8F5, { 0, 0 }, 2, QImage::Format_ARGB32_Premultiplied },
        { "one pixel long", 80, 81, 10, 0xFFE2D8F5, { 0, 0 }, 1, QImage::Format_ARGB32_Premultiplied },
        { "translucent", 80, 500, 20, 0x80E2D8F5, { 0, 0 }, 1, QImage::Format_ARGB32_Premultiplied },
        { "one and a half", 80, 500, 20, 0xFFE2D8F5, { 0, 0 }, 1.5, QImage::Format_ARGB32_Premultiplied },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves 20 units of ground beyond the line, so paint that runs past its end is caught
        // too. The size is in device pixels: for x1 = 500 at a ratio of 1.5 the picture is 520 *
        // 1.5 = 780 wide.
        QImage background(QSize(c.x1 + 20, c.row + 20) * c.ratio, c.format);
        // Red changes with x, green with y and blue with their sum. The factors are odd, so each
        // channel goes through all 256 values before it repeats, and a wrong blend can't hide
        // behind a uniform ground.
        for (int y = 0; y < background.height(); ++y)
            for (int x = 0; x < background.width(); ++x)
                background.setPixel(x, y, qRgb((x * 37) & 255, (y * 53) & 255, ((x + y) * 11) & 255));
        // Set after the pixels are filled, because setPixel counts device pixels, and before the
        // painters open, so that they scale their coordinates by it.
        background.setDevicePixelRatio(c.ratio);
        QImage expected = background, actual = background;
        {
            QPainter p(&expected);
            p.translate(c.offset);
            p.setRenderHint(QPainter::Antialiasing);
            // fromRgba keeps the alpha, here 0x80 in the translucent case; building a QColor
            // straight from the number would make it opaque.
            p.setPen(QPen(QColor::fromRgba(c.color), 1));
            // The half puts the centre of the pen in the middle of the pixel row, so a pen 1 wide
            // covers that row exactly. Its default square cap reaches half a pixel past each end:
            // from 80 to 1159 the paint runs from 79.5 to 1159.5, and the pixels 79 and 1159 are
            // half covered.
            p.drawLine(QPointF(c.x0, c.row + 0.5), QPointF(c.x1, c.row + 0.5));
        }
        {
            QPainter p(&actual);
            p.translate(c.offset);
            // This painter is left without the antialiasing hint, unlike the one above, so the
            // helper has to reach the antialiased result by itself.
            paintDividerLine(p, c.x0, c.x1, c.row, QColor::fromRgba(c.color));
        }
        EXPECT_EQ(kivo::test::differingPixels(actual, expected), 0);
    }
}

// A tag's outline painted as straight fills with its corners through the path is, pixel for pixel,
// the antialiased rounded outline it stands for, in the tags' translucent tones and an opaque one,
// at several sizes and places, on clear and opaque pictures, and where it falls back to the path.
TEST(TeamRowLinesTest, ATagOutlineInPiecesIsTheRoundedOutlinePixelForPixel)
{
    // The corners have a radius of 6. A square of 16 is the smallest case painted in pieces, while
    // a width of 15 goes through the path, so the two cases stand on either side of that limit.
    const struct
    {
        const char *name;
        QRect rect;
        QColor color;
        qreal ratio;
        QImage::Format format;
    } cases[] = {
        { "an accent tag", { 72, 40, 62, 19 }, QColor(0x7E, 0x22, 0xCE, 153), 1, QImage::Format_ARGB32_Premultiplied },
        { "a danger tag on an opaque window", { 150, 41, 131, 20 }, QColor(0xC8, 0x1E, 0x1E, 153), 1, QImage::Format_RGB32 },
        { "an opaque outline", { 10, 5, 90, 17 }, QColor(0x5B, 0x51, 0x70), 1, QImage::Format_RGB32 },
        { "just room for the corners", { 3, 3, 16, 16 }, QColor(0x97, 0x5A, 0x06, 153), 1, QImage::Format_ARGB32_Premultiplied },
        { "too small for them", { 3, 3, 15, 20 }, QColor(0x97, 0x5A, 0x06, 153), 1, QImage::Format_ARGB32_Premultiplied },
        { "twice the pixels", { 72, 40, 62, 19 }, QColor(0x7E, 0x22, 0xCE, 153), 2, QImage::Format_ARGB32_Premultiplied },
        { "one and a half", { 72, 40, 62, 19 }, QColor(0x7E, 0x22, 0xCE, 153), 1.5, QImage::Format_ARGB32_Premultiplied },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QImage background(QSize(c.rect.right() + 10, c.rect.bottom() + 10) * c.ratio, c.format);
        for (int y = 0; y < background.height(); ++y)
            for (int x = 0; x < background.width(); ++x)
                background.setPixel(x, y, qRgb((x * 37) & 255, (y * 53) & 255, ((x + y) * 11) & 255));
        background.setDevicePixelRatio(c.ratio);
        QImage expected = background, actual = background;
        {
            QPainter p(&expected);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(c.color, 1));
            p.setBrush(Qt::NoBrush);
            // Moves the outline half a pixel inwards so that a pen 1 wide fills the outermost ring
            // of pixels. For the tag at (72, 40) of 62 by 19, the path starts at (72.5, 40.5) and
            // measures 61 by 18.
            p.drawRoundedRect(QRectF(c.rect).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        }
        {
            QPainter p(&actual);
            // Takes the rectangle as whole pixels, without the half pixel applied above, and again
            // gets a painter with no antialiasing hint.
            paintTagOutline(p, c.rect, c.color, 6);
        }
        EXPECT_EQ(kivo::test::differingPixels(actual, expected), 0);
    }
}

// An avatar's disc drawn from its kept picture is, pixel for pixel, the antialiased ellipse it
// stands for, over a background of every colour: at the rows' places, within a pixel, moved by the
// painter, in opaque and translucent colours, at several pixel ratios, on clear and opaque
// pictures, the first time and again from the picture, and where it falls back to the ellipse.
TEST(TeamRowLinesTest, ADiscKeptAsAPictureIsTheAntialiasedEllipsePixelForPixel)
{
    // The order counts: the second case has the size and colour of the first and lies 64 pixels
    // lower, so it can be drawn from the picture the first one left. The positions at 16.5 and
    // 40.25 need a disc that is antialiased differently, and at 300 across the disc is larger than
    // a kept picture.
    const struct
    {
        const char *name;
        QRectF rect;
        QColor color;
        QPoint offset;
        qreal ratio;
        QImage::Format format;
    } cases[] = {
        { "a row's avatar", { 16, 76, 40, 40 }, QColor(0xEE, 0xE9, 0xF7), { 0, 0 }, 1, QImage::Format_ARGB32_Premultiplied },
        { "the next row's, from its picture", { 16, 140, 40, 40 }, QColor(0xEE, 0xE9, 0xF7), { 0, 0 }, 1, QImage::Format_ARGB32_Premultiplied },
        { "on an opaque window", { 16, 12, 40, 40 }, QColor(0x2A, 0x23, 0x40), { 0, 0 }, 1, QImage::Format_RGB32 },
        { "half a pixel down", { 40, 16.5, 40, 40 }, QColor(0xEE, 0xE9, 0xF7), { 0, 0 }, 1, QImage::Format_RGB32 },
        { "a quarter across", { 40.25, 16, 30, 30 }, QColor(0xEE, 0xE9, 0xF7), { 0, 0 }, 1, QImage::Format_RGB32 },
        { "moved by the painter", { 16, 12, 40, 40 }, QColor(0x12, 0x34, 0x56), { 7, 3 }, 1, QImage::Format_RGB32 },
        { "translucent", { 16, 12, 40, 40 }, QColor(0x7E, 0x22, 0xCE, 153), { 0, 0 }, 1, QImage::Format_ARGB32_Premultiplied },
        { "twice the pixels", { 16, 12.5, 40, 40 }, QColor(0xEE, 0xE9, 0xF7), { 0, 0 }, 2, QImage::Format_ARGB32_Premultiplied },
        { "one and a half", { 16, 12, 40, 40 }, QColor(0xEE, 0xE9, 0xF7), { 0, 0 }, 1.5, QImage::Format_ARGB32_Premultiplied },
        { "larger than a kept picture", { 4, 4, 300, 300 }, QColor(0xEE, 0xE9, 0xF7), { 0, 0 }, 1, QImage::Format_RGB32 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The right side of a QRectF is its x plus its width, so the first case gives 56 + 20 =
        // 76. The margin of 20 also holds the disc when the painter has moved it by (7, 3).
        QImage background(QSize(int(c.rect.right()) + 20, int(c.rect.bottom()) + 20) * c.ratio, c.format);
        for (int y = 0; y < background.height(); ++y)
            for (int x = 0; x < background.width(); ++x)
                background.setPixel(x, y, qRgb((x * 37) & 255, (y * 53) & 255, ((x + y) * 11) & 255));
        background.setDevicePixelRatio(c.ratio);
        QImage expected = background, actual = background;
        {
            QPainter p(&expected);
            p.translate(c.offset);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(c.color);
            p.drawEllipse(c.rect);
        }
        {
            QPainter p(&actual);
            p.translate(c.offset);
            // The helper sets up what it needs on a painter that has neither hint, pen nor brush
            // prepared for it.
            paintDisc(p, c.rect, c.color);
        }
        EXPECT_EQ(kivo::test::differingPixels(actual, expected), 0);
    }
}

// An icon drawn from its glyph laid out once is, pixel for pixel, what MaterialIcons::paint draws:
// the rows' icons at their places (a tile's chevron half a pixel down), at other sizes, in a box
// of another size than the icon, right to left, the first time and again.
TEST(TeamRowLinesTest, AnIconLaidOutOnceDrawsAsMaterialIcons)
{
    // The first two cases differ only in where the icon goes, so the second can use the glyph laid
    // out for the first. A size of -1 stands for the side of the box, here 20.
    const struct
    {
        const char *name;
        const char16_t *icon;
        QRectF rect;
        qreal size;
        Qt::LayoutDirection direction;
    } cases[] = {
        { "a member's menu", u"more_vert", { 1104, 12, 40, 40 }, 24, Qt::LeftToRight },
        { "the next member's", u"more_vert", { 1104, 88, 40, 40 }, 24, Qt::LeftToRight },
        { "a tile's chevron", u"chevron_right", { 1116, 36.5, 24, 24 }, 24, Qt::LeftToRight },
        { "smaller, in a wider box", u"chevron_right", { 10.25, 5, 40, 30 }, 18, Qt::LeftToRight },
        { "the box's side", u"more_vert", { 10, 5, 20, 20 }, -1, Qt::LeftToRight },
        { "right to left", u"more_vert", { 10, 5, 40, 40 }, 24, Qt::RightToLeft },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QImage background(QSize(int(c.rect.right()) + 20, int(c.rect.bottom()) + 20), QImage::Format_RGB32);
        for (int y = 0; y < background.height(); ++y)
            for (int x = 0; x < background.width(); ++x)
                background.setPixel(x, y, qRgb((x * 37) & 255, (y * 53) & 255, ((x + y) * 11) & 255));
        QImage expected = background, actual = background;
        const QColor color(0x5B, 0x51, 0x70);
        // Both pictures go through the same painter setup, so a difference can only come from the
        // drawing call. The painter is destroyed when this returns, which ends the painting before
        // the pictures are compared.
        const auto painting = [&](QImage &image, auto paint) {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setLayoutDirection(c.direction);
            paint(p);
        };
        painting(expected, [&](QPainter &p) { MaterialIcons::paint(p, c.rect, c.icon, color, c.size); });
        painting(actual, [&](QPainter &p) { paintIcon(p, c.rect, c.icon, color, c.size); });
        EXPECT_EQ(kivo::test::differingPixels(actual, expected), 0);
    }
}

// A user name laid out once measures what QFontMetrics::horizontalAdvance measures and draws, pixel
// for pixel, what drawText aligned left and centred down the piece draws: isolated names of Latin,
// accented, right-to-left and emoji text, at several sizes of type, in pieces as wide as the name,
// wider, narrower (cut at the edge) and lower than the line.
TEST(TeamRowLinesTest, AUserNameLaidOutOnceMeasuresAndDrawsAsTheMetricsAndDrawText)
{
    // Besides plain Latin there are accents, two right-to-left scripts, an emoji that may need
    // another font, and "WAVE Tj", whose letter pairs are of the kind that fonts kern.
    const QStringList names { QStringLiteral("persona1234"), QStringLiteral("lucia.fernandez"), QStringLiteral("ñandú_Ávila"),
        QStringLiteral("محمد"), QStringLiteral("שרה כהן"), QStringLiteral("ana👍"), QStringLiteral("WAVE Tj") };
    const struct
    {
        const char *name;
        int pixelSize;
        int extraWidth, extraHeight; // beside the advance + 1 and the font's height
        QPoint at;
    } cases[] = {
        { "a row's", 12, 0, 0, { 72, 40 } },
        { "larger type", 16, 0, 0, { 73, 41 } },
        { "a wider piece", 12, 30, 3, { 10, 5 } },
        { "cut to a narrow row", 12, -20, 0, { 10, 5 } },
        { "lower than the line", 12, 0, -6, { 10, 5 } },
    };
    for (const auto &c : cases) {
        for (const QString &name : names) {
            const QString text = PlainLabel::isolate(name);
            SCOPED_TRACE(std::string(c.name) + ": " + name.toStdString());
            QFont font = QGuiApplication::font();
            font.setPixelSize(c.pixelSize);
            const QFontMetrics metrics(font);
            // The rectangle is built from the measured width plus one pixel, then made larger or
            // smaller by the case. With an extra of -20 the name is 19 pixels wider than its piece
            // and has to be cut.
            const QRect rect(c.at, QSize(metrics.horizontalAdvance(text) + 1 + c.extraWidth, metrics.height() + c.extraHeight));
            // The picture goes on well past the rectangle, so a name drawn beyond its edge instead
            // of being cut still lands in it and counts as a difference.
            QImage background(QSize(rect.right() + 40, rect.bottom() + 20), QImage::Format_RGB32);
            for (int y = 0; y < background.height(); ++y)
                for (int x = 0; x < background.width(); ++x)
                    background.setPixel(x, y, qRgb((x * 37) & 255, (y * 53) & 255, ((x + y) * 11) & 255));
            QImage expected = background, actual = background;
            const auto painting = [&](QImage &image, auto paint) {
                QPainter p(&image);
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(QColor(0x5B, 0x51, 0x70));
                p.setFont(font);
                paint(p);
            };
            painting(expected, [&](QPainter &p) { p.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, text); });
            painting(actual, [&](QPainter &p) {
                // The font and the direction are taken from the painter, so the line is laid out
                // for exactly what it is drawn with.
                const DrawnLine line(text, p.font(), p.layoutDirection());
                // The measure has to be equal and not just close, as a row places what follows the
                // name by this width.
                EXPECT_EQ(line.advance(), metrics.horizontalAdvance(text));
                line.drawLeft(p, rect);
            });
            EXPECT_EQ(kivo::test::differingPixels(actual, expected), 0);
        }
    }
}

// A tag's label laid out once and drawn centred is, pixel for pixel, what drawText centred in the
// same rectangle paints: for every tag, at several sizes of type, in rectangles wider and narrower
// than the label (cut at the edge), left to right and right to left.
TEST(TeamRowLinesTest, ALabelLaidOutOnceDrawsAsDrawTextCentred)
{
    const QStringList labels { QStringLiteral("Dueño"), QStringLiteral("Encargado"), QStringLiteral("Empleado"),
        QStringLiteral("Desactivada"), QStringLiteral("Bloqueada"), QStringLiteral("Contraseña pendiente") };
    // Most cases use whole pixels. The last two move the rectangle by a fraction of a pixel, where
    // centring can round differently.
    const struct
    {
        const char *name;
        int pixelSize;
        int extraWidth, extraHeight; // beside the label's own advance and the font's height
        QPoint at;
        Qt::LayoutDirection direction;
        QPointF within = {}; // where the rectangle stands inside its first pixel (drawText of a QRectF)
    } cases[] = {
        { "a tag", 11, 12, 4, { 72, 40 }, Qt::LeftToRight },
        { "larger type", 14, 12, 4, { 73, 41 }, Qt::LeftToRight },
        { "an odd room", 12, 13, 5, { 10, 5 }, Qt::LeftToRight },
        { "cut to a narrow row", 12, -20, 4, { 10, 5 }, Qt::LeftToRight },
        { "lower than the line", 12, 12, -6, { 10, 5 }, Qt::LeftToRight },
        { "right to left", 12, 12, 4, { 30, 5 }, Qt::RightToLeft },
        { "half a pixel down, as a logo's letter", 17, 20, 20, { 72, 40 }, Qt::LeftToRight, { 0, 0.5 } },
        { "a quarter across, cut", 12, -20, 4, { 10, 5 }, Qt::LeftToRight, { 0.25, 0.5 } },
    };
    for (const auto &c : cases) {
        for (const QString &label : labels) {
            SCOPED_TRACE(std::string(c.name) + ": " + label.toStdString());
            QFont font = QGuiApplication::font();
            font.setPixelSize(c.pixelSize);
            const QFontMetrics metrics(font);
            // In the cut cases the label is 20 pixels wider than the rectangle, so centred it
            // would stick out by 10 on each side. The rectangle starts at x = 10 and the picture
            // goes on to its right, so a label left uncut would show on both sides.
            const QRect rect(c.at, QSize(metrics.horizontalAdvance(label) + c.extraWidth, metrics.height() + c.extraHeight));
            QImage background(QSize(rect.right() + 20, rect.bottom() + 20), QImage::Format_RGB32);
            for (int y = 0; y < background.height(); ++y)
                for (int x = 0; x < background.width(); ++x)
                    background.setPixel(x, y, qRgb((x * 37) & 255, (y * 53) & 255, ((x + y) * 11) & 255));
            QImage expected = background, actual = background;
            const auto painting = [&](QImage &image, auto paint) {
                QPainter p(&image);
                p.setRenderHint(QPainter::Antialiasing);
                p.setLayoutDirection(c.direction);
                p.setPen(QColor(0x7E, 0x22, 0xCE));
                p.setFont(font);
                paint(p);
            };
            const QRectF within = QRectF(rect).translated(c.within);
            // Qt has separate drawText calls for whole and fractional rectangles, and they need
            // not round alike. Each form of draw() is therefore compared with its own counterpart.
            const bool whole = c.within.isNull();
            painting(expected, [&](QPainter &p) {
                if (whole)
                    p.drawText(rect, Qt::AlignCenter, label);
                else
                    p.drawText(within, Qt::AlignCenter, label);
            });
            painting(actual, [&](QPainter &p) {
                const DrawnLine line(label, p.font(), p.layoutDirection());
                // A line laid out with the painter's own font and direction must be accepted by
                // that painter; otherwise a row could not use it again.
                EXPECT_TRUE(line.serves(p));
                if (whole)
                    line.draw(p, rect);
                else
                    line.draw(p, within);
            });
            EXPECT_EQ(kivo::test::differingPixels(actual, expected), 0);
        }
    }
}

// A row draws a name or a user name of left-to-right text without isolate marks: in the row's fonts
// it measures and comes out as its isolated self, pixel for pixel, whole and cut with "…", also
// where a letter is drawn from another font.
TEST(TeamRowText, ALeftToRightNameIsDrawnAsItsIsolatedSelf)
{
    // The two text styles in which a row writes its title and its user name, since the equality
    // has to hold in the real fonts and not only in the default one.
    const struct
    {
        const char *name;
        QFont font;
    } fonts[] = { { "title", textStyle(TextStyle::bodyLarge, 500) }, { "user name", textStyle(TextStyle::bodySmall) } };
    const QString texts[] = { QStringLiteral("Lucía Fernández 12"), QStringLiteral("Sofía Martín de la Vega 1502 (tú)"),
        QStringLiteral("persona0"), QStringLiteral("o'neill_ñandú-2026"), QStringLiteral("Zoë 🌻 Šimić"), QStringLiteral("東京 Tanaka") };
    for (const auto &f : fonts) {
        const QFontMetrics metrics(f.font);
        for (const QString &text : texts) {
            SCOPED_TRACE(std::string(f.name) + ": " + text.toStdString());
            // The claim is only about text that needs no isolation. A sample that did need it
            // would make the comparison below meaningless, so the test stops there.
            ASSERT_FALSE(PlainLabel::needsIsolation(text));
            const QString bare = PlainLabel::capped(text), isolated = PlainLabel::isolate(text);
            EXPECT_EQ(metrics.horizontalAdvance(bare), metrics.horizontalAdvance(isolated));
            // The first width is that of a roomy row, the second two thirds of the text's own,
            // which forces a cut. The product is taken before the division, so an advance of 150
            // gives 100; dividing 2 by 3 first would give 0.
            for (const int width : { 340, metrics.horizontalAdvance(bare) * 2 / 3 }) {
                // Both forms are cut by the same metrics at the same width. A mark that took up
                // any room would move the "…" and show as a difference.
                const auto drawn = [&](const QString &line) {
                    return kivo::test::linePicture(f.font, QColor(0x1B, 0x12, 0x2E), width,
                        metrics.elidedText(line, Qt::ElideRight, width));
                };
                EXPECT_EQ(kivo::test::differingPixels(drawn(bare), drawn(isolated)), 0) << "at " << width;
            }
        }
    }
}

// A piece kept over a plain ground is, pixel for pixel, what drawing it directly paints: a tag (its
// outline and label), an avatar's disc and initial half a pixel down, an icon, over light and dark
// grounds, at several places and through a translated or clipped painter; the second time it is
// copied, not drawn. Over a ground of several colours or through a painter off whole pixels it is
// drawn directly.
TEST(TeamRowLinesTest, APieceKeptOverAPlainGroundIsWhatDrawingPaints)
{
    // The pieces below capture these fonts by reference, so they must be complete and stay alive
    // until the last piece is drawn.
    QFont tagFont = QGuiApplication::font();
    tagFont.setPixelSize(11);
    QFont initialFont = QGuiApplication::font();
    initialFont.setPixelSize(16);
    initialFont.setWeight(QFont::DemiBold);
    // Each piece has the rectangle it occupies and a function that paints it at fixed coordinates.
    // The function must not paint outside the area handed to the patches, and it moves only
    // through the painter's translation.
    const struct
    {
        const char *name;
        QRect rect;
        std::function<void(QPainter &)> draw;
    } pieces[] = {
        { "a tag", QRect(72, 40, 70, 19), [&](QPainter &p) {
             QColor border(0x7E, 0x22, 0xCE);
             // An alpha of 0.6 is 153 of 255, the same strength as the translucent outlines in the
             // tag test above.
             border.setAlphaF(0.6f);
             paintTagOutline(p, QRect(72, 40, 70, 19), border, 6);
             p.setPen(QColor(0x7E, 0x22, 0xCE));
             p.setFont(tagFont);
             DrawnLine(QStringLiteral("Encargado"), p.font(), p.layoutDirection()).draw(p, QRect(72, 40, 70, 19));
         } },
        { "an avatar", QRect(16, 12, 40, 41), [&](QPainter &p) {
             // The disc runs from 12.5 to 52.5 and so touches the pixel rows 12 to 52, which is
             // why its rectangle is 41 high and not 40.
             const QRectF disc(16, 12.5, 40, 40);
             paintDisc(p, disc, QColor(0xEE, 0xE8, 0xF6));
             p.setPen(QColor(0x7E, 0x22, 0xCE));
             p.setFont(initialFont);
             DrawnLine(QStringLiteral("Ñ"), p.font(), p.layoutDirection()).draw(p, disc);
         } },
        { "an icon", QRect(300, 20, 40, 40), [](QPainter &p) {
             paintIcon(p, QRectF(300, 20, 40, 40), u"more_vert", QColor(0x6B, 0x62, 0x7E), 24);
         } },
    };
    // The first four cases must be served from the kept piece. The last two can't be: a ground of
    // several colours differs from place to place, and half a pixel changes the antialiasing.
    const struct
    {
        const char *name;
        QRgb ground;
        bool gradient = false; // a ground of several colours: drawn directly
        QPoint shift = {}; // the painter's translation
        QRect clip = {}; // none where empty
        qreal fraction = 0; // a translation off whole pixels: drawn directly
    } cases[] = {
        { "light", qRgb(0xFB, 0xF9, 0xFE) },
        { "dark", qRgb(0x16, 0x12, 0x1E) },
        { "translated", qRgb(0xFB, 0xF9, 0xFE), false, { 13, 127 } },
        { "clipped", qRgb(0xFB, 0xF9, 0xFE), false, { 3, 5 }, QRect(0, 0, 330, 52) },
        { "several colours", qRgb(0xFB, 0xF9, 0xFE), true },
        { "off whole pixels", qRgb(0xFB, 0xF9, 0xFE), false, { 2, 3 }, {}, 0.5 },
    };
    for (const auto &piece : pieces) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(piece.name) + ", " + c.name);
            // New for each case, so nothing is kept from another ground and the count of draws
            // starts from an empty store.
            GroundPatches patches;
            QImage ground(QSize(400, 320), QImage::Format_ARGB32_Premultiplied);
            ground.fill(c.ground);
            if (c.gradient)
                for (int y = 0; y < ground.height(); ++y)
                    for (int x = 0; x < ground.width(); ++x)
                        ground.setPixel(x, y, qRgb((x * 37) & 255, (y * 53) & 255, ((x + y) * 11) & 255));
            int draws = 0;
            const auto painting = [&](QImage &image, QPoint at, bool kept) {
                QPainter p(&image);
                p.setRenderHint(QPainter::Antialiasing);
                // The places in the loop below are added to the case's own shift: "translated" at
                // (0, 64) ends at (13, 191). All of these are whole numbers, so only the fraction
                // takes the painter off the pixel grid.
                p.translate(QPointF(c.shift + at) + QPointF(c.fraction, c.fraction));
                // Set after the translation, so the clip moves along with the piece and cuts it
                // alike at each place. At 330 by 52 it cuts the icon on its right, and the tag and
                // the avatar at the bottom.
                if (!c.clip.isEmpty())
                    p.setClipRect(c.clip);
                // The area is 2 pixels larger than the piece on each side, so some ground is kept
                // and copied with it and has to match as well. The key stays the same at the three
                // places, which lets the later ones find the first.
                if (kept)
                    patches.paint(p, piece.rect.adjusted(-2, -2, 2, 2), { 0, QString::fromLatin1(piece.name) }, [&](QPainter &q) {
                        ++draws;
                        piece.draw(q);
                    });
                else
                    piece.draw(p);
            };
            // One place to draw the piece and two to find it again, the last with a negative shift
            // to the left.
            for (const QPoint at : { QPoint(0, 0), QPoint(0, 64), QPoint(-3, 100) }) {
                QImage expected = ground, actual = ground;
                painting(expected, at, false);
                painting(actual, at, true);
                EXPECT_EQ(kivo::test::differingPixels(actual, expected), 0) << "at " << at.x() << ", " << at.y();
            }
            const bool direct = c.gradient || c.fraction != 0;
            // With three places, drawing directly runs the function three times and keeping the
            // piece runs it once. The pixels would match either way, so only this count shows that
            // the copy was really used.
            EXPECT_EQ(draws, direct ? 3 : 1);
        }
    }
}
