/*
 * Drives the sign-in form, its registration and recovery dialogs and its entrance animation as a
 * user would, with key and mouse events against a fake server, token store and window. A test
 * registers the answer for a route, types and clicks, waits with spinUntil for the visible result,
 * then reads the recorded requests, window layouts and session state. IslandFixture gives its
 * tests a form that has finished its entrance; tests about motion or the native window build their
 * own harness. An answer has to be registered before the click that sends its request, and a later
 * one for the same route takes its place.
 */
#include "SignInHarness.h"

#include "Await.h"

#include "core/async/ManualScheduler.h"
#include "core/json/Json.h"
#include "core/motion/MotionSettings.h"
#include "core/platform/SecureStore.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/KivoTextField.h"
#include "core/widgets/NoticeBanner.h"
#include "core/widgets/PrimaryButton.h"
#include "features/auth/presentation/AnimatedWaves.h"
#include "features/auth/presentation/ForgotPasswordDialog.h"
#include "features/auth/presentation/IslandLogin.h"
#include "features/auth/presentation/LoginCard.h"
#include "features/auth/presentation/LoginScreen.h"
#include "features/auth/presentation/NoticeSlot.h"
#include "features/auth/presentation/RegisterDialog.h"
#include "features/auth/presentation/ShakeBox.h"

#include "core/theme/AppPalette.h"
#include "core/theme/AppTheme.h"
#include "core/theme/ShadowPainter.h"
#include "features/companion/presentation/KivoMascot.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

namespace {

// The sign-in island with the form at rest (reduced motion: no entrance to wait for).
struct IslandFixture : ::testing::Test
{
    // Declared before the harness, so the setting is in force when the harness is built and is
    // given up only after the harness is destroyed.
    ScopedMotionSettings motion { true };
    SignInHarness h;
    LoginScreen *screen = nullptr;
    LoginCard *card = nullptr;

    // Order matters: the screen must be shown before its card can be found, and both waits must
    // end before a test sends input. The session may settle on SignedOut later than the entrance
    // ends, so it has its own wait. A fatal failure here makes GoogleTest skip the test body, so
    // the tests use card without a null check.
    void SetUp() override
    {
        screen = h.show(new LoginScreen(*h.container), QSize(480, 372));
        card = find<LoginCard>(screen, QStringLiteral("loginCard"));
        ASSERT_NE(card, nullptr);
        // Under reduced motion the island fades in over 520 ms; the form takes input after it.
        auto *island = find<IslandLogin>(screen, QStringLiteral("islandLogin"));
        ASSERT_TRUE(spinUntil([&] { return !island->isEntering(); }));
        ASSERT_TRUE(spinUntil([&] { return std::holds_alternative<SignedOut>(h.state()); }));
    }

    QLineEdit *user() { return find<KivoTextField>(card, QStringLiteral("identifier"))->lineEdit(); }
    QLineEdit *password() { return find<KivoTextField>(card, QStringLiteral("password"))->lineEdit(); }
    PrimaryButton *button() { return find<PrimaryButton>(card, QStringLiteral("signInButton")); }
    QString banner() { return find<NoticeSlot>(card, QStringLiteral("notice"))->banner()->message(); }
    DialogHost *host() { return DialogHost::of(h.root.get()); }
    // Null both when no dialog is on top and when the top one is of another type, since
    // qobject_cast passes null through; tests therefore wait on dialog<D>() != nullptr to know
    // that the dialog they expect has opened.
    template<typename D>
    D *dialog()
    {
        return qobject_cast<D *>(host()->topDialog());
    }
    // Types after what the fields already hold, so a test that fills them a second time clears
    // both first. Returns right after the click: the answer of the server has yet to be waited
    // for.
    void typeAndSubmit(const QString &identifier, const QString &pw)
    {
        QTest::keyClicks(user(), identifier);
        QTest::keyClicks(password(), pw);
        QTest::mouseClick(button(), Qt::LeftButton);
    }
    Json lastBody() { return parseJson(h.server.last().body); }
    // The assertion makes a missing widget a test failure instead of a crash. It returns from this
    // function only, so the calling test goes on; fatal assertions of GoogleTest also need the
    // void return type.
    static void click(QWidget *w)
    {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton);
    }
};

// The island's first frame shows only the pill at nothing: the card waits out of sight from it on,
// so none of its parts (the mascot, the button's glow) is painted or blurred for it.
TEST(IslandEntrance, TheFirstFramePaintsNothingOfTheCard)
{
    ScopedMotionSettings motion(false);
    // Shadows cached by an earlier test in the same process could be painted without a new blur,
    // and the count below would then prove nothing.
    ShadowPainter::clearCache();
    SignInHarness h;
    auto *screen = h.show(new LoginScreen(*h.container), QSize(480, 372));
    auto *island = find<IslandLogin>(screen, QStringLiteral("islandLogin"));
    ASSERT_TRUE(island->isEntering());
    const int blurs = ShadowPainter::blurCount();
    (void)h.root->grab();
    LoginCard *card = island->card();
    // geometry() is in the parent's coordinates, and so is the parent's rect(): no overlap means
    // the card lies wholly outside the visible area of its parent, though it already exists.
    EXPECT_FALSE(card->parentWidget()->rect().intersects(card->geometry()));
    EXPECT_EQ(card->findChild<KivoMascot *>()->paintCount(), 0);
    EXPECT_EQ(ShadowPainter::blurCount(), blurs);
}

TEST_F(IslandFixture, AWrongPasswordShowsTheServiceMessageAndLeavesTheWindowAlone)
{
    // The 150 ms delay keeps the request open long enough for the busy state to be checked and for
    // the second click and the Return key to arrive while it runs.
    h.server.on("POST", "/auth/login",
        FakeResponse::error(401, "invalid_credentials", "Usuario o contraseña incorrectos.").after(150ms));
    typeAndSubmit(QStringLiteral("  ana@kivo.test "), QStringLiteral(" mi clave "));
    EXPECT_TRUE(card->isBusy());
    EXPECT_EQ(button()->label(), QStringLiteral("Validando…"));
    EXPECT_EQ(card->mood().bubble, QStringLiteral("Déjame comprobarlo…"));
    // A second press while the sign-in runs does nothing.
    QTest::mouseClick(button(), Qt::LeftButton);
    QTest::keyClick(password(), Qt::Key_Return);

    ASSERT_TRUE(spinUntil([&] { return card->notice().has_value(); }));
    // One request for three submits: the first click, the second click and the Return key.
    EXPECT_EQ(h.server.requestCount(), 1);
    EXPECT_EQ(banner(), QStringLiteral("Usuario o contraseña incorrectos."));
    EXPECT_EQ(card->mood().bubble, QStringLiteral("Algo no cuadra"));
    EXPECT_EQ(card->mood().expression, MascotExpression::confused);
    EXPECT_FALSE(card->isBusy());
    EXPECT_EQ(button()->label(), QStringLiteral("Ingresar"));
    EXPECT_TRUE(h.sizer->layouts.empty());
    EXPECT_TRUE(h.windows->calls.isEmpty());
    EXPECT_TRUE(std::holds_alternative<SignedOut>(h.state()));
    EXPECT_EQ(h.tokens->token(), std::nullopt);
    // The identifier goes trimmed, the password as typed; the form keeps what was typed.
    EXPECT_EQ(lastBody()["identifier"], "ana@kivo.test");
    EXPECT_EQ(lastBody()["password"], " mi clave ");
    EXPECT_EQ(user()->text(), QStringLiteral("  ana@kivo.test "));

    // One keystroke clears the banner.
    QTest::keyClick(password(), Qt::Key_X);
    EXPECT_EQ(card->notice(), std::nullopt);
    EXPECT_NE(card->mood().bubble, QStringLiteral("Algo no cuadra"));
}

// A keyring that cannot keep the token (none at all, one the user would not create or unlock):
// the form says so instead of blaming the user's data, keeps what was typed, and the session the
// service opened for the sign-in is ended with one logout, whatever the service answers to it.
TEST_F(IslandFixture, AKeyringThatRefusesTheTokenSaysSoAndEndsTheIssuedSession)
{
    // Both answers must lead to the same result: the 503 round shows that a failed logout neither
    // changes the message nor has led to a second try by the time it is up.
    const FakeResponse logoutAnswers[] = { FakeResponse::json(200, "{}"),
        FakeResponse::error(503, "server_unavailable", "Fuera de servicio.") };
    for (const FakeResponse &logout : logoutAnswers) {
        SCOPED_TRACE(logout.status);
        h.server.clearRequests();
        h.server.on("POST", "/auth/login",
            FakeResponse::json(200, "{\"token\":\"tok-issued\",\"account\":" + accountJson("Ana") + "}"));
        h.server.on("POST", "/auth/logout", logout);
        // The login itself succeeds and hands out tok-issued; the failure comes only when the
        // token is to be stored, which is why there is a session on the service that has to be
        // ended.
        h.tokens->setFailure(std::make_exception_ptr(SecureStoreError(QStringLiteral("no Secret Service"))));
        user()->clear();
        password()->clear();
        typeAndSubmit(QStringLiteral("ana@kivo.test"), QStringLiteral("clave buena"));

        // Typing has cleared the notice of the round before, so this waits for a new one.
        ASSERT_TRUE(spinUntil([&] { return card->notice().has_value(); }));
        EXPECT_EQ(banner(), QStringLiteral("No se pudo guardar la sesión en el llavero del sistema."));
        EXPECT_FALSE(card->isBusy());
        EXPECT_EQ(user()->text(), QStringLiteral("ana@kivo.test"));
        EXPECT_EQ(password()->text(), QStringLiteral("clave buena"));
        EXPECT_TRUE(std::holds_alternative<SignedOut>(h.state()));
        const auto logouts = h.server.requestsTo("POST", "/auth/logout");
        ASSERT_EQ(logouts.size(), 1u);
        // The store refused the token, so the logout has to carry the one taken from the login
        // answer.
        EXPECT_EQ(logouts[0].header("Authorization"), QByteArray("Bearer tok-issued"));
        EXPECT_TRUE(h.server.requestsTo("GET", "/auth/me").empty());
        EXPECT_EQ(h.server.requestCount(), 2);
    }
}

TEST_F(IslandFixture, EmptyFieldsAreCaughtBeforeAnythingIsSent)
{
    // An empty expected text means that the field must show no error. Spaces alone count as empty
    // in both fields: three in the identifier and four in the password are each refused, while the
    // other field stays without an error.
    const struct
    {
        QString identifier, password, userError, passwordError;
    } cases[] = {
        { QStringLiteral("   "), QStringLiteral("clave"), QStringLiteral("Ingresa tu correo o usuario"),
            QString() },
        { QStringLiteral("ana"), QStringLiteral("    "), QString(), QStringLiteral("Ingresa tu contraseña") },
    };
    for (const auto &c : cases) {
        user()->clear();
        password()->clear();
        typeAndSubmit(c.identifier, c.password);
        auto *userField = find<KivoTextField>(card, QStringLiteral("identifier"));
        auto *passwordField = find<KivoTextField>(card, QStringLiteral("password"));
        EXPECT_EQ(userField->error().value_or(QString()), c.userError) << c.identifier.toStdString();
        EXPECT_EQ(passwordField->error().value_or(QString()), c.passwordError);
        EXPECT_EQ(card->mood().bubble, QStringLiteral("Faltan algunos datos"));
        EXPECT_FALSE(card->isBusy());
    }
    // Gives a request that was wrongly queued the chance to reach the server before the count is
    // read.
    drainEvents();
    EXPECT_EQ(h.server.requestCount(), 0);
}

TEST_F(IslandFixture, AnUnconfirmedEmailOpensTheCodeStepInTheFormIslandAndBack)
{
    h.server.on("POST", "/auth/login",
        FakeResponse::error(403, "email_not_verified", "Confirma tu correo para continuar."));
    typeAndSubmit(QStringLiteral(" nueva@kivo.test "), QStringLiteral("clave larga 123"));
    ASSERT_TRUE(spinUntil([&] { return dialog<RegisterDialog>() != nullptr; }));
    auto *d = dialog<RegisterDialog>();
    EXPECT_EQ(h.sizer->layouts, std::vector { WindowLayout::islandForm });
    EXPECT_TRUE(card->isDialogOpen());
    EXPECT_TRUE(d->isVerifying());
    EXPECT_EQ(find<QLabel>(d, QStringLiteral("codeText"))->text(),
        QStringLiteral("Escribe el código de 6 dígitos enviado a nueva@kivo.test."));
    EXPECT_EQ(find<QPushButton>(d, QStringLiteral("confirmButton"))->text(), QStringLiteral("Confirmar"));
    // Not an error for the user: no banner, no shake, the form idle again.
    EXPECT_EQ(card->notice(), std::nullopt);
    EXPECT_FALSE(card->isBusy());
    EXPECT_EQ(h.server.requestCount(), 1);

    click(find<QPushButton>(d, QStringLiteral("cancelButton")));
    ASSERT_TRUE(spinUntil([&] { return !card->isDialogOpen(); }));
    EXPECT_EQ(h.sizer->layouts, (std::vector { WindowLayout::islandForm, WindowLayout::islandLogin }));
    EXPECT_EQ(card->notice(), std::nullopt);

    // Again, and this time a refused code and then the right one.
    QTest::mouseClick(button(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return dialog<RegisterDialog>() != nullptr; }));
    // The cancelled dialog has been closed, so d must be taken anew; the earlier pointer may no
    // longer be valid.
    d = dialog<RegisterDialog>();
    h.server.on(
        "POST", "/auth/verify-email", FakeResponse::error(400, "invalid_code", "El código no es válido."));
    QTest::keyClicks(find<QLineEdit>(d, QStringLiteral("code")), QStringLiteral("111111"));
    click(find<QPushButton>(d, QStringLiteral("confirmButton")));
    ASSERT_TRUE(spinUntil([&] { return d->notice().has_value(); }));
    EXPECT_EQ(find<NoticeBanner>(d, QStringLiteral("notice"))->message(),
        QStringLiteral("El código no es válido."));
    EXPECT_TRUE(d->isVerifying());
    EXPECT_TRUE(find<QPushButton>(d, QStringLiteral("confirmButton"))->isEnabled());

    h.server.on("POST", "/auth/verify-email", FakeResponse::json(200, "{}"));
    auto *code = find<QLineEdit>(d, QStringLiteral("code"));
    code->clear();
    // The leading space takes one of the six places, so the final 6 is dropped and the field has
    // to be cleared before the real code is typed.
    QTest::keyClicks(code, QStringLiteral(" 123456"));
    EXPECT_EQ(code->text(), QStringLiteral(" 12345")); // limited to six characters as typed
    code->clear();
    QTest::keyClicks(code, QStringLiteral("123456"));
    click(find<QPushButton>(d, QStringLiteral("confirmButton")));
    ASSERT_TRUE(spinUntil([&] { return card->notice().has_value() && !card->isDialogOpen(); }));
    // The newest request is still the verification and the state below is SignedOut: confirming
    // the address does not sign the user in.
    EXPECT_EQ(h.server.last().path(), QByteArray("/auth/verify-email"));
    EXPECT_EQ(lastBody()["email"], "nueva@kivo.test");
    EXPECT_EQ(lastBody()["code"], "123456");
    EXPECT_EQ(*card->notice(), QStringLiteral("Correo confirmado. Ya puedes iniciar sesión."));
    EXPECT_EQ(card->mood().bubble, QStringLiteral("Mira este aviso"));
    EXPECT_EQ(h.sizer->layouts.back(), WindowLayout::islandLogin);
    EXPECT_TRUE(std::holds_alternative<SignedOut>(h.state()));
}

// Walks one dialog through both of its steps. The same dialog and the same confirm button serve
// the form and the code, so d and confirm stay in use to the end.
TEST_F(IslandFixture, RegistrationChecksItsFieldsThenSendsAndConfirmsTheCode)
{
    click(find<QPushButton>(card, QStringLiteral("registerButton")));
    ASSERT_TRUE(spinUntil([&] { return dialog<RegisterDialog>() != nullptr; }));
    auto *d = dialog<RegisterDialog>();
    EXPECT_FALSE(d->isVerifying());
    auto field = [&](const char *name) { return find<KivoTextField>(d, QString::fromLatin1(name)); };
    auto confirm = find<QPushButton>(d, QStringLiteral("confirmButton"));
    EXPECT_EQ(confirm->text(), QStringLiteral("Crear cuenta"));

    // Field rules, each with what is wrong and what it says.
    QTest::keyClicks(field("name")->lineEdit(), QStringLiteral("   "));
    QTest::keyClicks(field("email")->lineEdit(), QStringLiteral("ana.kivo.test"));
    QTest::keyClicks(field("password")->lineEdit(), QStringLiteral("once letras"));
    QTest::keyClicks(field("repeat")->lineEdit(), QStringLiteral("once letras "));
    // All four rules are checked in one click. The password has 11 characters, one short of 12,
    // and the repeat differs from it only by a trailing space, so the comparison does not trim.
    click(confirm);
    EXPECT_EQ(field("name")->errorText(), QStringLiteral("Escribe tu nombre"));
    EXPECT_EQ(field("email")->errorText(), QStringLiteral("Escribe un correo válido"));
    EXPECT_EQ(field("password")->errorText(), QStringLiteral("Usa al menos 12 caracteres"));
    EXPECT_EQ(field("repeat")->errorText(), QStringLiteral("Las contraseñas no coinciden"));

    for (const char *name : { "name", "email", "password", "repeat" })
        field(name)->lineEdit()->clear();
    QTest::keyClicks(field("name")->lineEdit(), QStringLiteral("  Ana Ruiz "));
    QTest::keyClicks(field("email")->lineEdit(), QStringLiteral(" ana@kivo.test  "));
    // Twelve spaces pass the rule and are sent as typed.
    QTest::keyClicks(field("password")->lineEdit(), QString(12, QLatin1Char(' ')));
    QTest::keyClicks(field("repeat")->lineEdit(), QString(12, QLatin1Char(' ')));
    // Every text field is valid now, so the unticked terms box is what stops the request.
    click(confirm);
    EXPECT_EQ(*d->notice(), QStringLiteral("Debes aceptar los términos y condiciones para continuar."));
    drainEvents();
    EXPECT_EQ(h.server.requestCount(), 0);

    h.server.on("POST", "/auth/register", FakeResponse::json(201, "{}"));
    click(find<QCheckBox>(d, QStringLiteral("terms")));
    EXPECT_TRUE(d->notice().has_value()); // ticking does not clear it; the next request does
    click(confirm);
    ASSERT_TRUE(spinUntil([&] { return d->isVerifying(); }));
    EXPECT_EQ(d->notice(), std::nullopt);
    // Name and address go out trimmed, the password does not: trimming would turn its twelve
    // spaces into an empty string.
    EXPECT_EQ(lastBody()["display_name"], "Ana Ruiz");
    EXPECT_EQ(lastBody()["email"], "ana@kivo.test");
    EXPECT_EQ(lastBody()["password"], std::string(12, ' '));
    EXPECT_EQ(lastBody()["adult_confirmed"], true);
    EXPECT_EQ(lastBody()["account_type"], "personal");
    EXPECT_EQ(qobject_cast<QLabel *>(d->titleWidget())->text(), QStringLiteral("Confirma tu correo"));
    EXPECT_EQ(confirm->text(), QStringLiteral("Confirmar"));

    h.server.on("POST", "/auth/resend-code", FakeResponse::json(200, "{}"));
    click(find<QPushButton>(d, QStringLiteral("resendButton")));
    ASSERT_TRUE(spinUntil([&] { return d->notice().has_value(); }));
    EXPECT_EQ(*d->notice(), QStringLiteral("Te enviamos un código nuevo."));
    EXPECT_EQ(lastBody()["email"], "ana@kivo.test");

    h.server.on("POST", "/auth/verify-email", FakeResponse::json(200, "{}"));
    QTest::keyClicks(find<QLineEdit>(d, QStringLiteral("code")), QStringLiteral("654321"));
    click(confirm);
    ASSERT_TRUE(spinUntil([&] { return card->notice().has_value() && !card->isDialogOpen(); }));
    EXPECT_EQ(*card->notice(), QStringLiteral("Correo confirmado. Ya puedes iniciar sesión."));
    EXPECT_EQ(lastBody()["code"], "654321");
}

TEST_F(IslandFixture, RecoveryGoesFromTheEmailToTheNewPassword)
{
    click(find<QPushButton>(card, QStringLiteral("forgotButton")));
    ASSERT_TRUE(spinUntil([&] { return dialog<ForgotPasswordDialog>() != nullptr; }));
    auto *d = dialog<ForgotPasswordDialog>();
    EXPECT_EQ(h.sizer->layouts, std::vector { WindowLayout::islandForm });
    auto field = [&](const char *name) { return find<KivoTextField>(d, QString::fromLatin1(name)); };
    auto *confirm = find<QPushButton>(d, QStringLiteral("confirmButton"));
    EXPECT_EQ(confirm->text(), QStringLiteral("Enviar código"));

    QTest::keyClicks(field("email")->lineEdit(), QStringLiteral("sin arroba"));
    click(confirm);
    EXPECT_EQ(field("email")->errorText(), QStringLiteral("Escribe un correo válido"));
    EXPECT_FALSE(d->codeSent());

    field("email")->lineEdit()->clear();
    QTest::keyClicks(field("email")->lineEdit(), QStringLiteral("  ana@kivo.test "));
    h.server.on("POST", "/auth/forgot-password", FakeResponse::json(200, "{}"));
    click(confirm);
    // codeSent() alone is not enough: the clicks that follow need a dialog that is no longer busy.
    ASSERT_TRUE(spinUntil([&] { return d->codeSent() && !d->isBusy(); }));
    EXPECT_EQ(lastBody()["email"], "ana@kivo.test");
    // isVisibleTo(d) asks whether the field itself was hidden inside the dialog, whatever the
    // visibility of the dialog or its parents.
    EXPECT_FALSE(field("email")->isVisibleTo(d));
    EXPECT_EQ(find<QLabel>(d, QStringLiteral("sentText"))->text(),
        QStringLiteral("Si ana@kivo.test tiene una cuenta, te enviamos un código de 6 dígitos."));
    EXPECT_EQ(confirm->text(), QStringLiteral("Cambiar contraseña"));

    const int before = h.server.requestCount();
    // Five digits are too few. The second value shows that this field keeps a seventh character
    // and does not trim it: cut to six or trimmed, it would be the valid 123456.
    const std::pair<QString, QString> refused[] = {
        { QStringLiteral("12345"), QStringLiteral("Escribe los 6 dígitos") },
        { QStringLiteral("123456 "), QStringLiteral("Escribe los 6 dígitos") },
    };
    // Eleven characters, one short of the rule, typed once before the loop: both fields are wrong
    // at every click and must show their errors together.
    QTest::keyClicks(field("newPassword")->lineEdit(), QStringLiteral("onceletras1"));
    for (const auto &[code, message] : refused) {
        field("code")->lineEdit()->clear();
        QTest::keyClicks(field("code")->lineEdit(), code);
        click(confirm);
        EXPECT_EQ(field("code")->errorText(), message) << code.toStdString();
        EXPECT_EQ(field("newPassword")->errorText(), QStringLiteral("Usa al menos 12 caracteres"));
    }
    drainEvents();
    EXPECT_EQ(h.server.requestCount(), before);

    // A refused code keeps the step for another try.
    h.server.on("POST", "/auth/reset-password", FakeResponse::error(400, "invalid_code", "Código caducado."));
    field("code")->lineEdit()->clear();
    QTest::keyClicks(field("code")->lineEdit(), QStringLiteral("123456"));
    // Adds a twelfth character to onceletras1, which is still in the field; the body checked below
    // therefore carries onceletras1x.
    QTest::keyClicks(field("newPassword")->lineEdit(), QStringLiteral("x"));
    click(confirm);
    ASSERT_TRUE(spinUntil([&] { return d->notice().has_value(); }));
    EXPECT_EQ(find<NoticeBanner>(d, QStringLiteral("notice"))->message(), QStringLiteral("Código caducado."));
    EXPECT_TRUE(d->codeSent());

    h.server.on("POST", "/auth/reset-password", FakeResponse::json(200, "{}"));
    // Nothing is typed again: the refused try must have left both fields as they were for this
    // click to send the same code and password.
    click(confirm);
    ASSERT_TRUE(spinUntil([&] { return card->notice().has_value() && !card->isDialogOpen(); }));
    EXPECT_EQ(lastBody()["email"], "ana@kivo.test");
    EXPECT_EQ(lastBody()["code"], "123456");
    EXPECT_EQ(lastBody()["new_password"], "onceletras1x");
    EXPECT_EQ(*card->notice(), QStringLiteral("Contraseña cambiada. Ya puedes iniciar sesión."));
    EXPECT_EQ(h.sizer->layouts, (std::vector { WindowLayout::islandForm, WindowLayout::islandLogin }));
}

TEST_F(IslandFixture, CancellingRecoveryLeavesTheBannerAsItWas)
{
    h.server.on("POST", "/auth/login", FakeResponse::error(401, "invalid_credentials", "No."));
    typeAndSubmit(QStringLiteral("ana"), QStringLiteral("clave"));
    ASSERT_TRUE(spinUntil([&] { return card->notice().has_value(); }));
    // The notice is already up when recovery opens, so the last check shows that neither opening
    // nor cancelling the dialog clears it.
    click(find<QPushButton>(card, QStringLiteral("forgotButton")));
    ASSERT_TRUE(spinUntil([&] { return dialog<ForgotPasswordDialog>() != nullptr; }));
    click(find<QPushButton>(dialog<ForgotPasswordDialog>(), QStringLiteral("cancelButton")));
    ASSERT_TRUE(spinUntil([&] { return !card->isDialogOpen(); }));
    EXPECT_EQ(card->notice(), QStringLiteral("No."));
}

// Every dialog of the sign-in opens with the focus in its first field, and each next step in the
// first field of that step.
TEST_F(IslandFixture, DialogsOpenWithTheFocusInTheirFirstField)
{
    // focusWidget() of the root names the child that has the focus or would get it in that window,
    // so the check holds even if the window is not the active one on the test machine.
    auto inField = [&](QWidget *in, const char *name) {
        auto *field = find<KivoTextField>(in, QString::fromLatin1(name));
        return field && h.root->focusWidget() == field->lineEdit();
    };
    // Waiting until the card sees the dialog closed keeps the next opening from meeting the old
    // one.
    auto closeDialog = [&] {
        DialogHost::done(host()->topDialog(), false);
        ASSERT_TRUE(spinUntil([&] { return !card->isDialogOpen(); }));
    };

    click(find<QPushButton>(card, QStringLiteral("registerButton")));
    ASSERT_TRUE(spinUntil([&] { return dialog<RegisterDialog>() != nullptr; }));
    EXPECT_TRUE(inField(dialog<RegisterDialog>(), "name"));
    h.server.on("POST", "/auth/register", FakeResponse::json(200, "{}"));
    QTest::keyClicks(find<KivoTextField>(dialog<RegisterDialog>(), "name")->lineEdit(), QStringLiteral("Ana"));
    QTest::keyClicks(find<KivoTextField>(dialog<RegisterDialog>(), "email")->lineEdit(), QStringLiteral("a@kivo.test"));
    for (const char *name : { "password", "repeat" })
        QTest::keyClicks(find<KivoTextField>(dialog<RegisterDialog>(), name)->lineEdit(), QString(12, 'x'));
    find<QCheckBox>(dialog<RegisterDialog>(), QStringLiteral("terms"))->setChecked(true);
    click(find<QPushButton>(dialog<RegisterDialog>(), QStringLiteral("confirmButton")));
    ASSERT_TRUE(spinUntil([&] { return dialog<RegisterDialog>()->isVerifying(); }));
    EXPECT_TRUE(inField(dialog<RegisterDialog>(), "code")) << "the code step starts in its field";
    closeDialog();

    // With an address given, the dialog skips the form and opens at the code step, the same step
    // an unconfirmed sign-in leads to.
    auto pending = card->openRegister(QStringLiteral("ana@kivo.test"));
    ASSERT_TRUE(spinUntil([&] { return dialog<RegisterDialog>() != nullptr; }));
    EXPECT_TRUE(inField(dialog<RegisterDialog>(), "code")) << "opened at the code step";
    closeDialog();

    click(find<QPushButton>(card, QStringLiteral("forgotButton")));
    ASSERT_TRUE(spinUntil([&] { return dialog<ForgotPasswordDialog>() != nullptr; }));
    EXPECT_TRUE(inField(dialog<ForgotPasswordDialog>(), "email"));
    h.server.on("POST", "/auth/forgot-password", FakeResponse::json(200, "{}"));
    QTest::keyClicks(find<KivoTextField>(dialog<ForgotPasswordDialog>(), "email")->lineEdit(), QStringLiteral("a@kivo.test"));
    click(find<QPushButton>(dialog<ForgotPasswordDialog>(), QStringLiteral("confirmButton")));
    ASSERT_TRUE(spinUntil([&] { return inField(dialog<ForgotPasswordDialog>(), "code"); }));
    closeDialog();
}

// Registration and recovery open in the island's dark look also while the client's theme is light.
TEST_F(IslandFixture, DialogsOverTheIslandTakeItsDarkTheme)
{
    // Set on the root after the island is built, so a dialog that merely inherited the root's
    // theme would come out light.
    AppTheme::light().applyTo(h.root.get());
    for (const char *opener : { "registerButton", "forgotButton" }) {
        SCOPED_TRACE(opener);
        click(find<QPushButton>(card, QString::fromLatin1(opener)));
        ASSERT_TRUE(spinUntil([&] { return host()->topDialog() != nullptr; }));
        QWidget *d = host()->topDialog();
        EXPECT_EQ(AppPalette::of(d).background, AppPalette::dark().background);
        auto *field = d->findChild<KivoTextField *>();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(AppPalette::of(field).surfaceAlt, AppPalette::dark().surfaceAlt);
        EXPECT_EQ(field->lineEdit()->palette().color(QPalette::Text), AppPalette::dark().text);
        DialogHost::done(d, false);
        ASSERT_TRUE(spinUntil([&] { return !card->isDialogOpen(); }));
    }
}

TEST(LoginMoodTest, FirstRuleThatHoldsDecidesAndTheLeanFollowsTheIdentifier)
{
    using F = LoginMood::Flags;
    EXPECT_EQ(
        LoginMood::of(F { .busy = true, .missing = true }).bubble, QStringLiteral("Déjame comprobarlo…"));
    EXPECT_EQ(
        LoginMood::of(F { .passwordFocused = true, .obscured = true }).expression, MascotExpression::calm);
    EXPECT_EQ(LoginMood::of(F { .passwordFocused = true, .obscured = false }).bubble,
        QStringLiteral("Cuidado, se ve"));
    EXPECT_EQ(LoginMood::of(F {}).bubble, QStringLiteral("¡Hola! Soy KIVO"));
    // An empty identifier gives -1, 12 characters give 0 and 30 give 1; without the focus the lean
    // is 0 even at 30.
    EXPECT_EQ(LoginMood::of(F { .identifierFocused = true, .identifierLength = 0 }).lean, -1);
    EXPECT_EQ(LoginMood::of(F { .identifierFocused = true, .identifierLength = 12 }).lean, 0);
    EXPECT_EQ(LoginMood::of(F { .identifierFocused = true, .identifierLength = 30 }).lean, 1);
    EXPECT_EQ(LoginMood::of(F { .identifierFocused = false, .identifierLength = 30 }).lean, 0);
}

TEST(IslandLoginTest, TheCloseButtonClosesTheNativeWindowWhenThereIsOne)
{
    ScopedMotionSettings motion(true);
    for (const bool hasWindow : { true, false }) {
        // A harness for each round keeps the window calls of the first out of the second;
        // hasWindow is set before the screen is shown.
        SignInHarness h;
        h.windows->setHasWindow(hasWindow);
        auto *screen = h.show(new LoginScreen(*h.container), QSize(480, 372));
        auto *close = find<QAbstractButton>(screen, QStringLiteral("closeButton"));
        ASSERT_NE(close, nullptr);
        ASSERT_TRUE(spinUntil(
            [&] { return !find<IslandLogin>(screen, QStringLiteral("islandLogin"))->isEntering(); }));
        EXPECT_EQ(close->toolTip(), QStringLiteral("Cerrar KIVO"));
        QTest::mouseClick(close, Qt::LeftButton);
        // The comparison with hasWindow checks both ways: close is asked for when there is a
        // window and must not be when there is none.
        EXPECT_EQ(h.windows->calls.contains(QStringLiteral("close")), hasWindow);
    }
}

TEST(IslandLoginTest, TheCardGrowsFromThePillAtTheBottomRight)
{
    ScopedMotionSettings motion(false);
    // This clock stands still between calls to advance, so sizes and opacities can be checked at
    // exact moments. Clock and scope are declared before the harness, so the entrance starts on
    // this clock and the harness is destroyed while it still exists.
    ManualScheduler clock;
    ScopedScheduler scoped(clock);
    SignInHarness h;
    auto *screen = h.show(new LoginScreen(*h.container), QSize(480, 372));
    auto *island = find<IslandLogin>(screen, QStringLiteral("islandLogin"));
    ASSERT_NE(island, nullptr);
    // The pill is 46 by 40 and keeps 8 from the right and bottom edges, which puts its top left
    // corner at 426, 324.
    EXPECT_EQ(island->cardRect(), QRect(480 - 8 - 46, 372 - 8 - 40, 46, 40));
    EXPECT_EQ(island->contentOpacity(), 0);
    clock.advance(260ms);
    EXPECT_EQ(island->contentOpacity(), 0); // the content waits for the second half
    EXPECT_EQ(island->outerOpacity(), 1);
    clock.advance(300ms);
    // After 260 + 300 = 560 ms the card fills the window but for 8 on each side: 480 - 16 = 464
    // and 372 - 16 = 356.
    EXPECT_EQ(island->cardRect(), QRect(8, 8, 464, 356));
    EXPECT_EQ(island->contentOpacity(), 1);
}

} // namespace

namespace {

TEST(ReducedMotionTest, TheWavesStandStillAndTheFormDoesNotShake)
{
    // The round with full motion proves that the waves do drift and the form does shake, without
    // which the reduced round could pass for the wrong reason.
    for (const bool reduced : { false, true }) {
        ScopedMotionSettings motion(reduced);
        SignInHarness h(QStringLiteral("phone"));
        auto *screen = h.show(new LoginScreen(*h.container), QSize(390, 800));
        auto *waves = screen->findChild<AnimatedWaves *>();
        ASSERT_NE(waves, nullptr);
        EXPECT_EQ(waves->isDrifting(), !reduced);
        auto *user = find<KivoTextField>(screen, QStringLiteral("identifier"));
        // Both fields are empty, so the click fails the form's own check and sets off the shake
        // without any server answer.
        QTest::mouseClick(find<QAbstractButton>(screen, QStringLiteral("signInButton")), Qt::LeftButton);
        EXPECT_EQ(user->error(), QStringLiteral("Ingresa tu correo o usuario"));
        auto *shaker = screen->findChild<ShakeBox *>();
        ASSERT_NE(shaker, nullptr);
        // Read without waiting, since a shake that has ended would look the same as none.
        EXPECT_EQ(shaker->isShaking(), !reduced);
    }
}

} // namespace
