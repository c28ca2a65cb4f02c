/*
 * Runs the session screens and the account menus against a fake server, from a click or key press
 * to the request sent, the session state, the stored token and the route. A test sets the answers
 * with h.server.on, signs in through signIn where it needs an account, shows the widget in the
 * harness window, acts on it and spins the event loop until the state or the widget changes. An
 * answer has to be set before the action that asks for it, and setting the same route again
 * replaces it for the next request. The Screens fixture turns reduced motion on for its tests.
 */
#include "SignInHarness.h"

#include "Await.h"

#include "app/Router.h"
#include "app/SessionListener.h"
#include "core/async/Launch.h"
#include "core/json/Json.h"
#include "core/motion/MotionSettings.h"
#include "core/network/ApiFailure.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/KivoTextField.h"
#include "core/widgets/NoticeBanner.h"
#include "core/widgets/SnackBarHost.h"
#include "features/auth/presentation/ChangePasswordScreen.h"
#include "features/auth/presentation/DeleteAccountDialog.h"
#include "features/auth/presentation/LoginScreen.h"
#include "features/auth/presentation/ProfileMenu.h"
#include "features/auth/presentation/SpaceMenu.h"
#include "features/auth/presentation/ValidationScreen.h"
#include "features/auth/presentation/ValidationStageView.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QWidgetAction>

#include <gtest/gtest.h>

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

namespace {

const QString unreachable = QStringLiteral(
    "No se pudo conectar con el servidor de KIVO. Comprueba que esté en marcha e inténtalo de nuevo.");

// Signs in through the service with the given account and waits for the session.
void signIn(SignInHarness &h, const QByteArray &account)
{
    // The same JSON answers the login and /auth/me, so the session ends up with the given account
    // whichever of the two it reads. It is pasted in without quotes, so it must already be a JSON
    // object.
    h.server.on(
        "POST", "/auth/login", FakeResponse::json(200, "{\"token\":\"tok-1\",\"account\":" + account + "}"));
    h.server.on("GET", "/auth/me", FakeResponse::json(200, account));
    // The start-up restore finds no token first.
    ASSERT_TRUE(spinUntil([&] { return !std::holds_alternative<AuthChecking>(h.state()); }));
    launch(
        [&h]() -> QCoro::Task<> {
            // Locals of the coroutine live in its frame, so both strings last until the awaited
            // sign-in has finished.
            QString user = QStringLiteral("ana"), password = QStringLiteral("clave");
            co_await h.auth().signIn(user, password);
        },
        [](std::exception_ptr e) {
            ADD_FAILURE() << "sign-in failed: " << failureCode(e).toStdString() << " "
                          << failureMessage(e, "?").toStdString();
        });
    // A failed ASSERT leaves only this helper: the calling test goes on, possibly without an
    // account.
    ASSERT_TRUE(spinUntil([&] { return h.account().has_value(); }))
        << "requests: " << h.server.requestCount() << ", state " << h.state().index();
}

void click(QWidget *w)
{
    // find gives null for a name that is not there; this turns it into a test failure instead of a
    // click on nothing.
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton);
}

struct Screens : ::testing::Test
{
    // A member, so it is in force before the test body builds its first screen and until the last
    // one is gone.
    ScopedMotionSettings motion { true };
};

// Takes one form through three outcomes: stopped by its own checks with no request, refused by the
// server and usable again, and accepted, which clears the flag and moves the route on.
TEST_F(Screens, APasswordChangeChecksItsFieldsAndLeavesTheForcedState)
{
    SignInHarness h;
    auto router = h.container->read(routerProvider);
    // The final true is what sets mustChangePassword, and that flag holds the route at
    // /change-password.
    signIn(h, accountJson("Ana", "company", false, "owner", "[]", true));
    ASSERT_TRUE(h.account()->mustChangePassword);
    EXPECT_EQ(router->location(), QStringLiteral("/change-password"));
    auto *screen = h.show(new ChangePasswordScreen(*h.container), QSize(460, 740));
    auto field = [&](const char *name) { return find<KivoTextField>(screen, QString::fromLatin1(name)); };
    auto *save = find<QPushButton>(screen, QStringLiteral("saveButton"));
    EXPECT_EQ(save->text(), QStringLiteral("Guardar contraseña"));
    // Drops the requests of the sign-in, so the count of 0 below speaks for the form alone.
    h.server.clearRequests();

    // Spaces count as a current password; the new one needs twelve characters as typed.
    QTest::keyClicks(field("current")->lineEdit(), QStringLiteral("   "));
    // "onceletras1" has 11 characters, one short of the minimum. The repeat differs from it only
    // by a trailing blank, so the mismatch shows only if neither is trimmed.
    QTest::keyClicks(field("new")->lineEdit(), QStringLiteral("onceletras1"));
    QTest::keyClicks(field("repeat")->lineEdit(), QStringLiteral("onceletras1 "));
    click(save);
    EXPECT_EQ(field("current")->error(), std::nullopt);
    EXPECT_EQ(field("new")->error(), QStringLiteral("Usa al menos 12 caracteres"));
    EXPECT_EQ(field("repeat")->error(), QStringLiteral("Las contraseñas no coinciden"));
    // Runs what the click may have queued, so a request sent late would still be counted.
    drainEvents();
    EXPECT_EQ(h.server.requestCount(), 0);

    // Enter in the first two fields moves on; in the repeat it submits.
    h.server.on("POST", "/auth/change-password",
        FakeResponse::error(400, "weak_password", "Esa contraseña es demasiado común.").after(100ms));
    // keyClicks adds to the text already there, so the old entries go first. The current password
    // keeps its three blanks for the body checked below.
    field("new")->lineEdit()->clear();
    field("repeat")->lineEdit()->clear();
    QTest::keyClicks(field("new")->lineEdit(), QString(12, QLatin1Char(' ')));
    QTest::keyClicks(field("repeat")->lineEdit(), QString(12, QLatin1Char(' ')));
    QTest::keyClick(field("repeat")->lineEdit(), Qt::Key_Return);
    // The answer is held back for 100 ms, so these checks see the form while its request is under
    // way.
    EXPECT_TRUE(screen->isBusy());
    EXPECT_EQ(save->text(), QStringLiteral("Guardando…"));
    EXPECT_FALSE(find<QPushButton>(screen, QStringLiteral("signOutButton"))->isEnabled());
    ASSERT_TRUE(spinUntil([&] { return screen->error().has_value(); }));
    EXPECT_EQ(find<NoticeBanner>(screen, QStringLiteral("notice"))->message(),
        QStringLiteral("Esa contraseña es demasiado común."));
    EXPECT_TRUE(save->isEnabled());
    Json body = parseJson(h.server.last().body);
    EXPECT_EQ(body["current_password"], "   ");
    // Passwords go out as typed: trimmed, this one and the current one would both arrive empty.
    EXPECT_EQ(body["new_password"], std::string(12, ' '));

    h.server.on("POST", "/auth/change-password", FakeResponse::json(200, "{}"));
    // The fields keep their text after a refusal, so Enter alone sends the form again.
    QTest::keyClick(field("repeat")->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] {
        const auto a = h.account();
        return a && !a->mustChangePassword;
    }));
    // The change is still the last request: the flag clears without another read of /auth/me.
    EXPECT_EQ(h.server.last().path(), QByteArray("/auth/change-password"));
    EXPECT_EQ(router->location(), QStringLiteral("/home"));
}

TEST_F(Screens, TheValidationFailureOffersARetryThatStartsAgain)
{
    // With a token stored, the session starts by checking it at /auth/me. A dropped connection
    // says nothing about the token itself, so the failure must leave it stored.
    SignInHarness h(QStringLiteral("desktop"), QStringLiteral("tok-stored"));
    h.server.on("GET", "/auth/me", FakeResponse::dropped());
    auto *screen = h.show(new ValidationScreen(*h.container), QSize(460, 740));
    ASSERT_TRUE(spinUntil([&] { return screen->failureView() != nullptr; }));
    EXPECT_EQ(screen->stageView(), nullptr);
    EXPECT_EQ(find<QLabel>(screen, QStringLiteral("failureMessage"))->text(), unreachable);
    EXPECT_EQ(h.tokens->token(), QStringLiteral("tok-stored"));

    // The delay of 150 ms keeps the validation in its first stage long enough for the wait to
    // catch the stage view before the account arrives.
    h.server.on("GET", "/auth/me", FakeResponse::json(200, accountJson("Ana")).after(150ms));
    click(find<QWidget>(screen, QStringLiteral("retryButton")));
    ASSERT_TRUE(spinUntil([&] { return screen->stageView() != nullptr; }));
    EXPECT_EQ(screen->failureView(), nullptr);
    EXPECT_EQ(screen->stageView()->text(), QStringLiteral("Identificando tu cuenta..."));
    ASSERT_TRUE(spinUntil([&] { return h.account().has_value(); }));
    // No longer validating: an empty page.
    EXPECT_EQ(screen->stageView(), nullptr);
    EXPECT_EQ(screen->failureView(), nullptr);
    // On the desktop kind this screen starts no timer to end the validation; on the phone kind,
    // tested below, it does.
    EXPECT_FALSE(screen->finishTimerStarted());
}

TEST_F(Screens, BackToTheSignInKeepsTheStoredToken)
{
    SignInHarness h(QStringLiteral("desktop"), QStringLiteral("tok-stored"));
    h.server.on("GET", "/auth/me", FakeResponse::dropped());
    auto *screen = h.show(new ValidationScreen(*h.container), QSize(460, 740));
    ASSERT_TRUE(spinUntil([&] { return screen->failureView() != nullptr; }));
    click(find<QWidget>(screen, QStringLiteral("backButton")));
    // Checked with no wait in between: the state changes within the click.
    EXPECT_TRUE(std::holds_alternative<SignedOut>(h.state()));
    // Signed out does not mean that the token is gone. Going back keeps it, while deleting the
    // account, tested further down, clears it.
    EXPECT_EQ(h.tokens->token(), QStringLiteral("tok-stored"));
}

TEST_F(Screens, OffTheDesktopTheScreenEndsTheValidationAfterReady)
{
    for (const bool reduced : { true, false }) {
        // Stands in for the fixture's setting during this pass, since the second pass needs motion
        // on to see the ready stage held.
        ScopedMotionSettings m(reduced);
        SignInHarness h(QStringLiteral("phone"), QStringLiteral("tok-stored"));
        h.server.on("GET", "/auth/me", FakeResponse::json(200, accountJson("Ana")));
        // Record when the stage ready comes and when the session is signed in.
        QElapsedTimer clock;
        clock.start();
        // -1 means not reached yet; the tests for a negative value below keep the first time and
        // ignore repeats.
        qint64 readyAt = -1, signedInAt = -1;
        QString readyText;
        ValidationScreen *screen = nullptr;
        // Set up before the screen is built, so a state reached meanwhile is not missed. It is
        // declared after the locals its callback writes to, and so is destroyed before them.
        auto watch = h.container->watch(authControllerProvider, [&](const AuthState &state) {
            const auto *v = std::get_if<AuthValidating>(&state);
            if (v && v->stage == ValidationStage::ready && readyAt < 0)
                readyAt = clock.elapsed();
            if (std::holds_alternative<SignedIn>(state) && signedInAt < 0)
                signedInAt = clock.elapsed();
        });
        screen = h.show(new ValidationScreen(*h.container), QSize(400, 800));
        ASSERT_TRUE(spinUntil([&] {
            // Read inside the wait, because the stage view is gone once the session is signed in.
            if (readyAt >= 0 && readyText.isEmpty() && screen->stageView())
                readyText = screen->stageView()->text();
            return signedInAt >= 0;
        }));
        // Without this a stage never seen could pass: signed in at 900 with readyAt still -1 gives
        // 901, above the 850 asked for below.
        ASSERT_GE(readyAt, 0);
        EXPECT_TRUE(screen->finishTimerStarted());
        // Each pass has a bound on one side only. Ready at 300 and signed in at 1200 makes 900:
        // enough with motion on, too slow under reduced motion.
        if (reduced) {
            EXPECT_LT(signedInAt - readyAt, 400);
        } else {
            EXPECT_GE(signedInAt - readyAt, 850);
            EXPECT_EQ(readyText, QStringLiteral("¡Todo listo, Ana!"));
        }
    }
}

TEST_F(Screens, ThePreparingStageWearsTheBadgeOfTheClientKind)
{
    for (const auto &[kind, icon] :
        { std::pair { "desktop", "laptop" }, std::pair { "phone", "smartphone" } }) {
        // The client kind is given when the harness is built, so each kind gets its own.
        SignInHarness h(QString::fromLatin1(kind));
        ValidationStageView view(*h.container, ValidationStage::preparing, std::nullopt);
        auto *badge = find<QWidget>(&view, QStringLiteral("accessory"));
        ASSERT_NE(badge, nullptr) << kind;
        EXPECT_EQ(badge->accessibleName(), QString::fromLatin1(icon));
        ValidationStageView other(*h.container, ValidationStage::identifying, std::nullopt);
        // The identifying stage has no badge at all, not a hidden one: find would still return a
        // hidden child.
        EXPECT_EQ(find<QWidget>(&other, QStringLiteral("accessory")), nullptr);
    }
}

TEST_F(Screens, ThePhoneSignInCoversTheCardWhileTheCredentialsAreChecked)
{
    SignInHarness h(QStringLiteral("phone"));
    h.server.on("POST", "/auth/login", FakeResponse::error(401, "invalid_credentials", "No.").after(200ms));
    auto *screen = h.show(new LoginScreen(*h.container), QSize(400, 800));
    ASSERT_NE(find<QWidget>(screen, QStringLiteral("loginCard")), nullptr);
    EXPECT_EQ(find<QWidget>(screen, QStringLiteral("islandLogin")), nullptr);
    QTest::keyClicks(
        find<KivoTextField>(screen, QStringLiteral("identifier"))->lineEdit(), QStringLiteral("ana"));
    QTest::keyClicks(
        find<KivoTextField>(screen, QStringLiteral("password"))->lineEdit(), QStringLiteral("clave"));
    auto *button = find<QAbstractButton>(screen, QStringLiteral("signInButton"));
    EXPECT_EQ(button->text(), QStringLiteral("Iniciar sesión"));
    click(button);
    // No wait after the click: the layer must be up when it returns, and the answer held for 200
    // ms keeps it there for the checks.
    auto *layer = find<QWidget>(screen, QStringLiteral("validatingLayer"));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(find<ValidationStageView>(layer, QStringLiteral("validationStage"))->text(),
        QStringLiteral("Verificando tus datos..."));
    // The refusal takes the layer out of the screen instead of hiding it, so the layer pointer
    // must not be used after this wait.
    ASSERT_TRUE(
        spinUntil([&] { return find<QWidget>(screen, QStringLiteral("validatingLayer")) == nullptr; }));
}

// --- Profile and space menus ---------------------------------------------------------------------

QStringList entries(QMenu *menu)
{
    // A separator would add an empty text, so comparing whole lists also rules out stray
    // separators and a changed order.
    QStringList texts;
    for (QAction *a : menu->actions())
        texts << a->text();
    return texts;
}

TEST_F(Screens, TheProfileMenuOffersWhatEachAccountMayDo)
{
    SignInHarness h;
    // Each row pairs an account with its complete menu. Where the third argument is false the menu
    // offers to link the other space, and where it is true to go there, except in the two platform
    // rows, which offer neither. The three personal rows, and no other, can delete the account.
    const struct
    {
        QByteArray json;
        QStringList expected;
    } cases[] = {
        { accountJson("Ana"), { "Ana · Dueño de empresa", "Enlazar mi cuenta personal", "Cerrar sesión" } },
        { accountJson("Ana", "company", true, "employee", "[]", false, "employee"),
            { "Ana · Empleado", "Ir a mi espacio personal", "Cerrar sesión" } },
        { accountJson("Ana", "personal", false, "personal"),
            { "Ana · Cuenta personal", "Enlazar mi empresa", "Cerrar sesión", "Eliminar mi cuenta" } },
        { accountJson("Ana", "personal", true, "personal", "[\"business.manage\"]"),
            { "Ana · Emprendedor", "Ir a mi empresa", "Cerrar sesión", "Eliminar mi cuenta" } },
        { accountJson("Ana", "company", true, "platform", "[]", false, "superadmin"),
            { "Ana · Superadministrador", "Cerrar sesión" } },
        { accountJson("Ana", "personal", true, "platform"),
            { "Ana · Cuenta personal", "Cerrar sesión", "Eliminar mi cuenta" } },
    };
    for (const auto &c : cases) {
        ProfileMenu button(*h.container, Account::fromJson(parseJson(c.json)), 20);
        // The caller owns the built menu. Declared after the button, it is deleted first.
        std::unique_ptr<QMenu> menu(button.buildMenu());
        EXPECT_EQ(entries(menu.get()), c.expected) << c.json.toStdString();
        // The first entry only tells the name and role, so it cannot be chosen.
        EXPECT_FALSE(menu->actions().front()->isEnabled());
    }
}

TEST_F(Screens, TheAvatarIsTheFirstWholeLetterInASquareOfAtLeast48)
{
    SignInHarness h;
    const struct
    {
        QByteArray name;
        double radius;
        QString initial;
        // Twice the radius, but at least 48: a radius of 16 gives 32 and is raised to 48, while 30
        // gives 60.
        int side;
    } cases[] = {
        { "ana", 16, QStringLiteral("A"), 48 }, { "Ana", 30, QStringLiteral("A"), 60 },
        { "\xC3\xA9lan", 20, QString::fromUtf8("\xC3\x89"), 48 }, // é, one letter
        { "e\xCC\x81lan", 20, QString::fromUtf8("E\xCC\x81"), 48 }, // e + combining accent stays whole
    };
    for (const auto &c : cases) {
        ProfileMenu button(*h.container, Account::fromJson(parseJson(accountJson(c.name))), c.radius);
        // QString compares code units without normalising, so the last row passes only if the
        // accent stays a separate character after the capital E.
        EXPECT_EQ(button.initial(), c.initial) << c.name.toStdString();
        EXPECT_EQ(button.sizeHint(), QSize(c.side, c.side));
        EXPECT_EQ(button.toolTip(), QStringLiteral("Perfil"));
    }
}

TEST(DeleteAccountDialogTest, TheWarningNamesTheBusinessDataOnlyWhenThereIsSome)
{
    EXPECT_TRUE(DeleteAccountDialog::warningText(true).contains(
        QStringLiteral("rutinas, ventas, gastos, productos y conversaciones")));
    // This phrase cannot match the longer warning's list, where "rutinas" is followed by a comma.
    EXPECT_TRUE(DeleteAccountDialog::warningText(false).contains(QStringLiteral("rutinas y conversaciones")));
}

// Opens the avatar's menu with the pointer and picks an entry.
void pick(ProfileMenu *button, const QString &text)
{
    // The button has to open its menu without blocking: a click that stayed inside the menu's own
    // loop would not get to the wait below.
    click(button);
    ASSERT_TRUE(spinUntil([&] { return button->openMenu() && button->openMenu()->isVisible(); }));
    QMenu *menu = button->openMenu();
    QAction *action = nullptr;
    for (QAction *a : menu->actions())
        if (a->text() == text)
            action = a;
    ASSERT_NE(action, nullptr) << text.toStdString();
    // An entry shown by a widget of its own takes the click on that widget; a plain one is just a
    // rectangle of the menu. Each centre is in the coordinates of the widget that gets the click.
    if (auto *widgetAction = qobject_cast<QWidgetAction *>(action)) {
        QWidget *w = widgetAction->defaultWidget();
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    } else {
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    }
    // Lets work queued by the chosen entry run before the caller looks for its effect.
    drainEvents();
}

TEST_F(Screens, DeletingAPersonalAccountSignsOutAndClearsTheToken)
{
    SignInHarness h;
    // Built before the sign-in, so it is in place for both the start and the end of the session.
    SessionListener listener(*h.container);
    auto router = h.container->read(routerProvider);
    signIn(h, accountJson("Ana", "personal", false, "personal"));
    EXPECT_EQ(router->location(), QStringLiteral("/home"));
    // Forgets the layouts asked for so far, so the list compared at the end holds only what the
    // deletion brings about.
    h.sizer->layouts.clear();
    auto *button = h.show(new ProfileMenu(*h.container, *h.account(), 20), QSize(800, 600));
    // Gives the avatar the square of 48 that a radius of 20 asks for, in place of the size it was
    // shown at.
    button->setGeometry(10, 10, 48, 48);
    pick(button, QStringLiteral("Eliminar mi cuenta"));
    // The cast gives null both while no dialog is open and for a dialog of another class, so the
    // wait ends only at the right one.
    ASSERT_TRUE(spinUntil(
        [&] { return qobject_cast<DeleteAccountDialog *>(DialogHost::of(h.root.get())->topDialog()); }));
    auto *d = qobject_cast<DeleteAccountDialog *>(DialogHost::of(h.root.get())->topDialog());
    auto *remove = find<QPushButton>(d, QStringLiteral("deleteButton"));
    EXPECT_FALSE(remove->isEnabled());

    h.server.on("DELETE", "/auth/personal-account",
        FakeResponse::error(403, "wrong_password", "Contraseña incorrecta."));
    QTest::keyClicks(find<KivoTextField>(d, QStringLiteral("password"))->lineEdit(), QStringLiteral(" "));
    EXPECT_TRUE(remove->isEnabled()); // a space counts
    click(remove);
    ASSERT_TRUE(spinUntil([&] { return d->error().has_value(); }));
    EXPECT_EQ(find<QLabel>(d, QStringLiteral("error"))->text(), QStringLiteral("Contraseña incorrecta."));
    // A refused password ends neither the session nor the dialog, which takes the second try
    // below.
    EXPECT_TRUE(h.account().has_value());

    h.server.on("DELETE", "/auth/personal-account", FakeResponse::empty(204));
    // The field still holds the blank from the first try, so the password becomes " clave", as the
    // request body shows below.
    QTest::keyClicks(find<KivoTextField>(d, QStringLiteral("password"))->lineEdit(), QStringLiteral("clave"));
    click(remove);
    ASSERT_TRUE(spinUntil([&] { return std::holds_alternative<SignedOut>(h.state()); }));
    EXPECT_EQ(parseJson(h.server.last().body)["password"], " clave");
    EXPECT_EQ(h.tokens->token(), std::nullopt);
    // The dialog may close later than the state changes, hence a wait of its own. Its pointer d
    // and the button in it are not to be used from here on.
    ASSERT_TRUE(spinUntil([&] { return DialogHost::of(h.root.get())->topDialog() == nullptr; }));
    // Back to the sign-in island.
    EXPECT_EQ(router->location(), QStringLiteral("/login"));
    // Exactly one entry: the island is asked for, and not twice.
    EXPECT_EQ(h.sizer->layouts, std::vector { WindowLayout::islandLogin });
}

TEST_F(Screens, AFailedSpaceSwitchShowsInASnackBarAndKeepsTheSession)
{
    SignInHarness h;
    // The true gives the account a second space; without it the menu would offer to link one and
    // pick would not find the switch entry.
    signIn(h, accountJson("Ana", "company", true));
    // A copy taken before the attempt, so the whole account can be compared afterwards and not
    // just its presence.
    const Account before = *h.account();
    h.server.on("POST", "/auth/switch-space", FakeResponse::dropped());
    auto *button = h.show(new ProfileMenu(*h.container, before, 20), QSize(800, 600));
    button->setGeometry(10, 10, 48, 48);
    pick(button, QStringLiteral("Ir a mi espacio personal"));
    auto *snacks = SnackBarHost::of(h.root.get());
    ASSERT_TRUE(spinUntil([&] { return !snacks->currentMessage().isEmpty(); }));
    EXPECT_EQ(snacks->currentMessage(), unreachable);
    ASSERT_TRUE(h.account().has_value());
    EXPECT_EQ(*h.account(), before);
    // tok-1 is the token signIn had the server hand out; a failed switch must not replace or clear
    // it.
    EXPECT_EQ(h.tokens->token(), QStringLiteral("tok-1"));
}

TEST_F(Screens, LinkingASpaceShowsRefusalsInTheDialogAndThenTheSwitch)
{
    SignInHarness h;
    signIn(h, accountJson("Ana", "personal", false, "personal"));
    auto *button = h.show(new ProfileMenu(*h.container, *h.account(), 20), QSize(800, 600));
    button->setGeometry(10, 10, 48, 48);
    pick(button, QStringLiteral("Enlazar mi empresa"));
    auto *host = DialogHost::of(h.root.get());
    ASSERT_TRUE(spinUntil([&] { return host->topDialog() != nullptr; }));
    QWidget *d = host->topDialog();
    auto *identifier = find<KivoTextField>(d, QStringLiteral("identifier"));
    EXPECT_EQ(identifier->label(), QStringLiteral("Usuario o correo"));

    // This 401 refuses the credentials of the space to be linked, not the session, which goes on
    // and links on the second try.
    h.server.on("POST", "/auth/link", FakeResponse::error(401, "invalid_credentials", "Datos incorrectos."));
    click(find<QPushButton>(d, QStringLiteral("linkButton"))); // empty fields are sent all the same
    // The banner is in the dialog from the start, so the wait is for it to be visible, not for it
    // to exist.
    ASSERT_TRUE(spinUntil([&] { return find<NoticeBanner>(d, QStringLiteral("notice"))->isVisibleTo(d); }));
    EXPECT_EQ(
        find<NoticeBanner>(d, QStringLiteral("notice"))->message(), QStringLiteral("Datos incorrectos."));

    h.server.on("POST", "/auth/link", FakeResponse::json(200, "{}"));
    h.server.on("GET", "/auth/me", FakeResponse::json(200, accountJson("Ana", "personal", true, "personal")));
    // The blanks around the identifier are dropped before sending, unlike those in the passwords
    // of the tests above.
    QTest::keyClicks(identifier->lineEdit(), QStringLiteral("  empresa.ana "));
    QTest::keyClicks(find<KivoTextField>(d, QStringLiteral("password"))->lineEdit(), QStringLiteral("clave"));
    click(find<QPushButton>(d, QStringLiteral("linkButton")));
    ASSERT_TRUE(spinUntil([&] { return host->topDialog() == nullptr; }));
    // Searched from the newest back, because the first, empty try also went to /auth/link and a
    // read of /auth/me may follow the second.
    const auto link = std::find_if(h.server.requests().rbegin(), h.server.requests().rend(),
        [](const RecordedRequest &r) { return r.path() == "/auth/link"; });
    EXPECT_EQ(parseJson(link->body)["identifier"], "empresa.ana");
    ASSERT_TRUE(h.account().has_value());
    // The button was built with the account as it was before the link, so it is handed the new one
    // before its menu is built again.
    button->setAccount(*h.account());
    std::unique_ptr<QMenu> menu(button->buildMenu());
    EXPECT_TRUE(entries(menu.get()).contains(QStringLiteral("Ir a mi empresa")));
}

} // namespace
