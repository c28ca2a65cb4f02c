/*
 * Takes pictures of the sign-in, registration, recovery, validation and password screens, and of
 * the profile menu, space dialogs, mascot intro and splash. Most pages build a Scene, take a
 * window from it, fill it with the view and advance the gallery before capturing. The Scene's
 * container points the client at a local address with no service, and its sizer resizes the
 * gallery window when a screen asks for another layout. Where a picture depends on a failed
 * request, spin() first runs the event loop until the view reports it, and only then does the page
 * advance the animations.
 */
#include "Gallery.h"

#include "app/ItemCounts.h"
#include "app/ItemReloads.h"
#include "core/motion/MotionSettings.h"
#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/state/ProviderContainer.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/KivoTextField.h"
#include "core/widgets/NoticeBanner.h"
#include "core/window/WindowSizer.h"
#include "features/assistant/presentation/AssistantHost.h"
#include "features/auth/application/AuthController.h"
#include "features/session/application/ClientKind.h"
#include "features/session/data/MemoryTokenStore.h"
#include "features/session/data/TokenStoreProvider.h"
#include "features/auth/presentation/ChangePasswordScreen.h"
#include "features/auth/presentation/DeleteAccountDialog.h"
#include "features/auth/presentation/ForgotPasswordDialog.h"
#include "features/auth/presentation/LinkSpaceDialog.h"
#include "features/auth/presentation/LoginScreen.h"
#include "features/auth/presentation/NoticeSlot.h"
#include "features/auth/presentation/ProfileMenu.h"
#include "features/auth/presentation/RegisterDialog.h"
#include "features/auth/presentation/SplashScreen.h"
#include "features/auth/presentation/ValidationScreen.h"
#include "features/auth/presentation/ValidationStageView.h"
#include "features/companion/presentation/MascotIntro.h"
#include "features/home/presentation/HomeScreen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QVBoxLayout>

using namespace kivo;
using namespace std::chrono_literals;

namespace {

// Puts the gallery window into the layout's size, as the real sizer does with the native window.
class GallerySizer final : public WindowSizer
{
public:
    // Null until Scene::window() sets it, and null again once the window is destroyed. The
    // container shares this sizer, so a late call may find no window; apply() and show() then do
    // nothing.
    QPointer<QWidget> window;
    QCoro::Task<> apply(WindowLayout layout) override
    {
        if (window)
            window->resize(layoutSize(layout));
        // Makes the function a coroutine, as the interface asks. It awaits nothing, so the resize
        // is done by the time the task finishes.
        co_return;
    }
    QCoro::Task<> show() override
    {
        if (window)
            window->show();
        co_return;
    }
};

// The session's providers over a service that is not there.
struct Scene
{
    // With no token the store starts empty, as for a user who is not signed in; a page that checks
    // a stored session passes one. The kind reaches the views through clientKindProvider. The
    // sizer is declared ahead of the container, so it exists when the overrides take their share
    // of it.
    explicit Scene(QString kind = QStringLiteral("desktop"), std::optional<QString> token = std::nullopt)
        : sizer(std::make_shared<GallerySizer>())
    {
        // The badges, counts and pulls the client has.
        installItemCounts();
        installItemReloads();
        auto api = std::make_shared<ApiClient>(
            std::make_shared<QNetworkAccessManager>(), QStringLiteral("http://127.0.0.1:9"));
        container = std::make_unique<ProviderContainer>(std::vector<Override> {
            overrideWithValue(apiClientProvider, api),
            overrideWithValue(
                tokenStoreProvider, std::shared_ptr<TokenStore>(std::make_shared<MemoryTokenStore>(token))),
            overrideWithValue(windowSizerProvider, std::shared_ptr<WindowSizer>(sizer)),
            overrideWithValue(clientKindProvider, kind),
        });
    }
    // Ties one window to both the container and the sizer, and must run before a view is built in
    // that window. It does not show the window: fill() does, or the page itself when it only needs
    // a dialog. A second call would move the sizer to the new window.
    QWidget *window(gallery::Context &g, QSize size)
    {
        QWidget *w = g.window(size);
        container->attachTo(w);
        sizer->window = w;
        return w;
    }
    // Kept under its own type next to the container's base-class share, because window() has to
    // reach the sizer's window field.
    std::shared_ptr<GallerySizer> sizer;
    std::unique_ptr<ProviderContainer> container;
};

// Gives the view to the window through a layout without margins, then shows it. Call it once for a
// window: Qt refuses a second layout on the same widget.
void fill(QWidget *window, QWidget *view)
{
    auto *l = new QVBoxLayout(window);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(view);
    window->show();
}

// Waits in real time, since network replies arrive only while the event loop runs. The condition
// is tested first, so one that already holds costs nothing. After ms it gives up without a report
// and the caller goes on, so a picture may then show the state before the change. A pass handles
// events for up to about 20 ms, so the wait can run slightly over.
void spin(const std::function<bool()> &done, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// An owner with a fixed id and no sections; callers vary the name, the space, the link and the
// permissions. The name is read as UTF-8, which "élan" needs.
Account sample(const char *name, const char *space, bool linked, QStringList permissions = {})
{
    Account a;
    a.id = QStringLiteral("id");
    a.displayName = QString::fromUtf8(name);
    a.role = QStringLiteral("owner");
    a.space = QString::fromLatin1(space);
    a.linked = linked;
    for (const QString &p : permissions)
        a.permissions.insert(p);
    return a;
}

} // namespace

// The island during its entrance, at rest, after an empty submit and with text typed. Every
// picture starts from a new Scene, so 0, 130, 260, 390 and 700 ms are all measured from the
// screen's own start.
KIVO_GALLERY_PAGE("signin_island")
{
    for (const auto &[name, at] : { std::pair { "entrance_000", 0 }, std::pair { "entrance_130", 130 },
             std::pair { "entrance_260", 260 }, std::pair { "entrance_390", 390 },
             std::pair { "rest", 700 } }) {
        Scene s;
        QWidget *w = s.window(g, QSize(480, 372));
        fill(w, new LoginScreen(*s.container));
        g.advance(std::chrono::milliseconds(at));
        g.capture(QString::fromLatin1(name), w);
    }
    {
        Scene s;
        QWidget *w = s.window(g, QSize(480, 372));
        auto *screen = new LoginScreen(*s.container);
        fill(w, screen);
        g.advance(700ms);
        // Submitting an empty form: the messages under the fields and the puzzled mascot.
        for (auto *b : screen->findChildren<QAbstractButton *>(QStringLiteral("signInButton")))
            b->click();
        g.advance(500ms);
        g.capture(QStringLiteral("missing"), w);
    }
    {
        Scene s;
        QWidget *w = s.window(g, QSize(480, 372));
        auto *screen = new LoginScreen(*s.container);
        fill(w, screen);
        g.advance(700ms);
        auto *user = screen->findChild<KivoTextField *>(QStringLiteral("identifier"));
        user->lineEdit()->setFocus();
        // Set after the focus, so the picture has both a focused field and text in it; the 400 ms
        // that follow let the screen react.
        user->lineEdit()->setText(QStringLiteral("ana.ruiz@kivo.app"));
        g.advance(400ms);
        g.capture(QStringLiteral("typing"), w);
    }
}

// The island with each notice it shows: the real unreachable service first, then the others.
KIVO_GALLERY_PAGE("signin_island_notices")
{
    {
        Scene s;
        QWidget *w = s.window(g, QSize(480, 372));
        auto *screen = new LoginScreen(*s.container);
        fill(w, screen);
        g.advance(700ms);
        // Both fields need text, because an empty form stops at the messages under the fields and
        // would not bring up the notice this picture is for.
        screen->findChild<KivoTextField *>(QStringLiteral("identifier"))->setText(QStringLiteral("ana"));
        screen->findChild<KivoTextField *>(QStringLiteral("password"))->setText(QStringLiteral("clave"));
        screen->findChild<QAbstractButton *>(QStringLiteral("signInButton"))->click();
        auto *slot = screen->findChild<NoticeSlot *>(QStringLiteral("notice"));
        // The failure comes from a real request, so this waits on the event loop for up to 8
        // seconds instead of advancing. The 500 ms after it are for the notice to settle.
        spin([&] { return slot->notice().has_value(); }, 8000);
        g.advance(500ms);
        g.capture(QStringLiteral("unreachable"), w);
    }
    const std::pair<const char *, const char *> notices[] = {
        { "wrong_password", "Usuario o contraseña incorrectos." },
        { "locked",
            "Demasiados intentos fallidos. Espera 15 minutos antes de volver a intentarlo o recupera tu "
            "contraseña." },
        { "confirmed", "Correo confirmado. Ya puedes iniciar sesión." },
        { "changed", "Contraseña cambiada. Ya puedes iniciar sesión." },
    };
    for (const auto &[name, text] : notices) {
        Scene s;
        QWidget *w = s.window(g, QSize(480, 372));
        auto *screen = new LoginScreen(*s.container);
        fill(w, screen);
        g.advance(700ms);
        // Placed straight in the slot, with no request behind it, so these pictures do not depend
        // on what a service would answer.
        screen->findChild<NoticeSlot *>(QStringLiteral("notice"))->setNotice(QString::fromUtf8(text));
        g.advance(400ms);
        g.capture(QString::fromLatin1(name), w);
    }
    {
        // A notice under both fields' messages: taller than the card, the form scrolls.
        Scene s;
        QWidget *w = s.window(g, QSize(480, 372));
        auto *screen = new LoginScreen(*s.container);
        fill(w, screen);
        g.advance(700ms);
        // The empty submit comes first, so the field messages are already in place when the notice
        // is added.
        screen->findChild<QAbstractButton *>(QStringLiteral("signInButton"))->click();
        g.advance(500ms);
        screen->findChild<NoticeSlot *>(QStringLiteral("notice"))
            ->setNotice(QStringLiteral("Correo confirmado. Ya puedes iniciar sesión."));
        g.advance(400ms);
        g.capture(QStringLiteral("confirmed_under_missing"), w);
    }
    {
        // "Ingresar" lifted under the pointer: its rounded ends whole.
        Scene s;
        QWidget *w = s.window(g, QSize(480, 372));
        auto *screen = new LoginScreen(*s.container);
        fill(w, screen);
        g.advance(700ms);
        gallery::Context::hover(screen->findChild<QWidget *>(QStringLiteral("signInButton")));
        g.advance(300ms);
        g.capture(QStringLiteral("hover_button"), w);
    }
    // The focus ring on a field, on "Ingresar" and on a text button.
    for (const auto &[name, target] : { std::pair { "focus_field", "identifier" },
             std::pair { "focus_button", "signInButton" }, std::pair { "focus_text_button", "forgotButton" } }) {
        Scene s;
        QWidget *w = s.window(g, QSize(480, 372));
        // Only a window on the (offscreen) screen can be active and give the keyboard's focus.
        w->setAttribute(Qt::WA_DontShowOnScreen, false);
        // The attribute above has to be cleared before fill(), which shows the window; Qt reads it
        // at that moment.
        auto *screen = new LoginScreen(*s.container);
        fill(w, screen);
        g.advance(700ms);
        QWidget *widget = screen->findChild<QWidget *>(QString::fromLatin1(target));
        w->activateWindow();
        // Gives the activation time to take effect before the focus is asked for. The next line
        // goes to the focus proxy where the widget has one, since that is what really holds the
        // focus, and gives Tab as the reason so that it counts as keyboard focus.
        g.advance(50ms);
        (widget->focusProxy() ? widget->focusProxy() : widget)->setFocus(Qt::TabFocusReason);
        g.advance(300ms);
        g.capture(QString::fromLatin1(name), w);
    }
}

KIVO_GALLERY_PAGE("signin_form_island")
{
    {
        Scene s;
        QWidget *w = s.window(g, QSize(480, 372));
        auto *screen = new LoginScreen(*s.container);
        fill(w, screen);
        g.advance(700ms);
        // Opened by a click on the sign-in screen, so the picture includes whatever the screen
        // does to make room for the form. The register_code and register_wide pictures show the
        // dialog directly instead.
        screen->findChild<QAbstractButton *>(QStringLiteral("registerButton"))->click();
        g.advance(400ms);
        g.capture(QStringLiteral("register"), w);
    }
    {
        Scene s;
        QWidget *w = s.window(g, QSize(560, 700));
        w->show();
        // The task is kept but not awaited: it stands for the dialog's result, and the picture
        // needs the dialog still open. The window has no view of its own here, only the dialog.
        auto task
            = DialogHost::of(w)->show(new RegisterDialog(*s.container, QStringLiteral("ana.ruiz@kivo.app")));
        g.advance(400ms);
        g.capture(QStringLiteral("register_code"), w);
    }
    {
        Scene s;
        QWidget *w = s.window(g, QSize(480, 372));
        auto *screen = new LoginScreen(*s.container);
        fill(w, screen);
        g.advance(700ms);
        screen->findChild<QAbstractButton *>(QStringLiteral("forgotButton"))->click();
        g.advance(400ms);
        g.capture(QStringLiteral("recovery"), w);
    }
    {
        Scene s;
        QWidget *w = s.window(g, QSize(1000, 720));
        w->show();
        auto task = DialogHost::of(w)->show(new RegisterDialog(*s.container));
        g.advance(400ms);
        g.capture(QStringLiteral("register_wide"), w);
    }
}

KIVO_GALLERY_PAGE("signin_phone")
{
    for (const bool reduced : { false, true }) {
        // Comes before the Scene so that the setting holds while the screen is built and for as
        // long as it lives.
        ScopedMotionSettings motion(reduced);
        Scene s(QStringLiteral("phone"));
        QWidget *w = s.window(g, QSize(390, 800));
        fill(w, new LoginScreen(*s.container));
        // With reduced motion 50 ms are enough for the picture; the full card gets 700 ms, like
        // the island at rest.
        g.advance(reduced ? 50ms : 700ms);
        g.capture(reduced ? QStringLiteral("reduced") : QStringLiteral("card"), w);
    }
}

KIVO_GALLERY_PAGE("validation_stages")
{
    const struct
    {
        const char *name;
        ValidationStage stage;
        // The client kind for the Scene. Preparing appears once for each kind, desktop and phone,
        // while the other stages are taken with one.
        const char *kind;
    } cases[] = {
        { "verifying", ValidationStage::verifying, "desktop" },
        { "identifying", ValidationStage::identifying, "desktop" },
        { "permissions", ValidationStage::permissions, "desktop" },
        { "preparing_desktop", ValidationStage::preparing, "desktop" },
        { "preparing_phone", ValidationStage::preparing, "phone" },
        { "ready_phone", ValidationStage::ready, "phone" },
    };
    for (const auto &c : cases) {
        Scene s(QString::fromLatin1(c.kind));
        QWidget *w = s.window(g, QSize(460, 740));
        auto *holder = new QWidget;
        auto *l = new QVBoxLayout(holder);
        // This stretch and the one below the view centre it vertically, and AlignHCenter keeps it
        // at its own width instead of the window's.
        l->addStretch();
        l->addWidget(
            new ValidationStageView(*s.container, c.stage, QStringLiteral("Ana")), 0, Qt::AlignHCenter);
        l->addStretch();
        fill(w, holder);
        g.advance(1200ms);
        g.capture(QString::fromLatin1(c.name), w);
    }
    {
        // Half way through the switch from identifying to preparing.
        Scene s;
        QWidget *w = s.window(g, QSize(460, 740));
        // Starts without a name and receives "Ana" only with the new stage, so the switch brings
        // in the name as well.
        auto *view = new ValidationStageView(*s.container, ValidationStage::identifying, std::nullopt);
        auto *holder = new QWidget;
        auto *l = new QVBoxLayout(holder);
        l->addWidget(view, 0, Qt::AlignCenter);
        fill(w, holder);
        g.advance(1000ms);
        // The first stage has had 1000 ms to settle, so the 190 ms that follow belong to the
        // switch alone.
        view->setStage(ValidationStage::preparing, QStringLiteral("Ana"));
        g.advance(190ms);
        g.capture(QStringLiteral("switching"), w);
    }
}

KIVO_GALLERY_PAGE("validation_failure")
{
    // The stored token gives the validation a session to check. With no service to answer, the
    // check ends in the failure view.
    Scene s(QStringLiteral("desktop"), QStringLiteral("stored-token"));
    QWidget *w = s.window(g, QSize(460, 740));
    auto *screen = new ValidationScreen(*s.container);
    fill(w, screen);
    // Waits up to the default 3 seconds for the failure view to exist; its own animation gets its
    // time from the advance below.
    spin([&] { return screen->failureView() != nullptr; });
    g.advance(1200ms);
    g.capture(QStringLiteral("unreachable"), w);
}

KIVO_GALLERY_PAGE("change_password")
{
    Scene s;
    QWidget *w = s.window(g, QSize(460, 740));
    auto *screen = new ChangePasswordScreen(*s.container);
    fill(w, screen);
    g.advance(600ms);
    g.capture(QStringLiteral("empty"), w);
}

KIVO_GALLERY_PAGE("profile_menu")
{
    const struct
    {
        const char *name;
        Account account;
    } cases[] = {
        { "company", sample("Ana Ruiz", "company", false) },
        { "company_linked", sample("Ana Ruiz", "company", true) },
        { "personal", sample("élan", "personal", false, { QStringLiteral("business.manage") }) },
    };
    for (const auto &c : cases) {
        Scene s;
        auto *button = new ProfileMenu(*s.container, c.account, 20);
        QMenu *menu = button->buildMenu(); // owned by the button
        // In the app the menu takes the theme from the window around the button.
        const QString own = menu->styleSheet();
        // The menu's own sheet is read before this call, which may replace it, and is added back
        // after the theme's. The order matters: between equally specific rules Qt applies the
        // later one, so the menu's own rules win.
        g.theme().applyTo(menu);
        menu->setStyleSheet(menu->styleSheet() + QLatin1Char('\n') + own);
        // Applies the style sheet now, so that adjustSize() measures the menu with its final fonts
        // and padding.
        menu->ensurePolished();
        menu->adjustSize();
        auto *picture = new QLabel;
        // The menu is drawn into a pixmap without being popped up, so it can stand beside its
        // button in one picture. The button joins the row through the layout and, as the menu's
        // owner, keeps it alive.
        picture->setPixmap(menu->grab());
        auto *row = new QWidget;
        auto *l = new QHBoxLayout(row);
        l->addWidget(button, 0, Qt::AlignTop);
        l->addWidget(picture, 0, Qt::AlignTop);
        g.shot(QString::fromLatin1(c.name), row);
    }
}

KIVO_GALLERY_PAGE("space_dialogs")
{
    // Both dialogs are taken at both sizes, and the size's name ends the picture's name, as in
    // link_personal_wide.
    for (const auto &[name, size] :
        { std::pair { "wide", QSize(1000, 640) }, std::pair { "narrow", QSize(460, 740) } }) {
        {
            Scene s;
            QWidget *w = s.window(g, size);
            w->show();
            auto task = DialogHost::of(w)->show(
                new LinkSpaceDialog(*s.container, sample("Ana", "personal", false)));
            g.advance(400ms);
            g.capture(QStringLiteral("link_personal_") + QString::fromLatin1(name), w);
        }
        {
            Scene s;
            QWidget *w = s.window(g, size);
            w->show();
            auto task = DialogHost::of(w)->show(new DeleteAccountDialog(*s.container, true));
            g.advance(400ms);
            g.capture(QStringLiteral("delete_account_") + QString::fromLatin1(name), w);
        }
    }
}

KIVO_GALLERY_PAGE("mascot_intro")
{
    for (const int ms : { 200, 450, 900, 1400, 1800, 2100, 2400, 2650 }) {
        // Taken from the gallery itself: the intro needs only a callback, here an empty one, and
        // no providers.
        QWidget *w = g.window(QSize(420, 760));
        fill(w, new MascotIntro([] {}));
        g.advance(std::chrono::milliseconds(ms));
        // Padded to four digits so that the names sort by time: 200 gives t0200.
        g.capture(QStringLiteral("t%1").arg(ms, 4, 10, QLatin1Char('0')), w);
    }
}

KIVO_GALLERY_PAGE("splash")
{
    // No token is stored, and nothing is waited for beyond the 800 ms, so this is the splash as it
    // stands while waiting.
    Scene s;
    QWidget *w = s.window(g, QSize(460, 740));
    fill(w, new SplashScreen(*s.container));
    g.advance(800ms);
    g.capture(QStringLiteral("waiting"), w);
}

// Service text that would break a layout: a message without a blank at sign-in, a 400-character name
// without a blank in the views that greet the account.
KIVO_GALLERY_PAGE("signin_long_text")
{
    const QString unbroken(10240, QLatin1Char('W'));
    {
        Scene s;
        QWidget *w = s.window(g, QSize(480, 372));
        auto *screen = new LoginScreen(*s.container);
        fill(w, screen);
        g.advance(700ms);
        screen->findChild<NoticeSlot *>(QStringLiteral("notice"))->setNotice(unbroken);
        g.advance(400ms);
        g.capture(QStringLiteral("notice_island"), w);
    }
    // The byte array lasts until the end of this statement, and sample() has copied the text into
    // a QString by then. N is one byte in UTF-8, so 400 bytes make 400 characters.
    const Account account = sample(QByteArray(400, 'N').constData(), "company", false);
    {
        Scene s;
        QWidget *w = s.window(g, QSize(1200, 800));
        fill(w, new HomeScreen(*s.container, account));
        g.advance(100ms);
        g.capture(QStringLiteral("home_name"), w);
    }
    {
        Scene s;
        QWidget *w = s.window(g, QSize(460, 740));
        fill(w, new AssistantHost(*s.container, account));
        g.advance(100ms);
        g.capture(QStringLiteral("assistant_name"), w);
    }
    {
        Scene s;
        QWidget *w = s.window(g, QSize(460, 740));
        // This view takes only the name, so the long text is passed without the account.
        fill(w, new ValidationStageView(*s.container, ValidationStage::ready, account.displayName));
        g.advance(700ms);
        g.capture(QStringLiteral("ready_name"), w);
    }
}
