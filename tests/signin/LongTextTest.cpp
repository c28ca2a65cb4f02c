#include "SignInHarness.h"

#include "Await.h"

#include "core/async/ManualScheduler.h"
#include "core/json/Json.h"
#include "core/network/ApiFailure.h"
#include "core/motion/MotionSettings.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/KivoTextField.h"
#include "core/widgets/NoticeBanner.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/PrimaryButton.h"
#include "core/window/WindowLayout.h"
#include "features/assistant/presentation/AssistantHost.h"
#include "features/auth/presentation/IslandLogin.h"
#include "features/auth/presentation/LoginCard.h"
#include "features/auth/presentation/LoginScreen.h"
#include "features/auth/presentation/NoticeSlot.h"
#include "features/auth/presentation/ProfileMenu.h"
#include "features/auth/presentation/RegisterDialog.h"
#include "features/auth/presentation/ValidationStageView.h"
#include "features/home/presentation/HomeScreen.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <ctime>
#include <memory>

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

namespace {

// The CPU time of this thread: what other processes of a loaded machine take does not count.
qint64 threadCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Every button of view lies inside the window, at a size that shows it; within its width only where
// the view scrolls up and down.
void expectButtonsOnScreen(QWidget *window, QWidget *view, bool scrolls = false)
{
    for (auto *button : view->findChildren<QAbstractButton *>()) {
        // The icons inside a line edit go with it.
        if (!button->isVisibleTo(window) || qobject_cast<QLineEdit *>(button->parentWidget()))
            continue;
        const QRect r(button->mapTo(window, QPoint(0, 0)), button->size());
        const bool inside
            = scrolls ? r.left() >= 0 && r.right() < window->width() : window->rect().contains(r);
        EXPECT_TRUE(inside) << qPrintable(button->objectName()) << " at " << r.x() << "," << r.y() << " "
                            << r.width() << "x" << r.height();
        EXPECT_GE(r.width(), button->minimumSizeHint().width()) << qPrintable(button->objectName());
    }
}

// What the sign-in island looks like once the service refused with message.
struct RefusedSignIn
{
    QSize formSize;
    QSize buttonSize;
    QString buttonLabel;
    QString banner;
    qint64 shownMs = 0;
    QSize windowSize;
};

RefusedSignIn refuseSignIn(const QString &message)
{
    ScopedMotionSettings motion(true);
    SignInHarness h;
    auto *screen = h.show(new LoginScreen(*h.container), layoutSize(WindowLayout::islandLogin));
    auto *card = find<LoginCard>(screen, QStringLiteral("loginCard"));
    auto *island = find<IslandLogin>(screen, QStringLiteral("islandLogin"));
    EXPECT_TRUE(spinUntil([&] { return !island->isEntering(); }));
    EXPECT_TRUE(spinUntil([&] { return std::holds_alternative<SignedOut>(h.state()); }));
    auto *button = find<PrimaryButton>(card, QStringLiteral("signInButton"));
    h.server.on("POST", "/auth/login", FakeResponse::error(401, "invalid_credentials", message.toUtf8()));
    QTest::keyClicks(
        find<KivoTextField>(card, QStringLiteral("identifier"))->lineEdit(), QStringLiteral("ana"));
    QTest::keyClicks(
        find<KivoTextField>(card, QStringLiteral("password"))->lineEdit(), QStringLiteral("clave"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(spinUntil([&] { return card->notice().has_value(); }));

    // From the answer to the banner laid out and painted.
    const qint64 shownFrom = threadCpuMs();
    auto *banner = find<NoticeSlot>(card, QStringLiteral("notice"))->banner();
    drainEvents();
    (void)banner->grab();
    RefusedSignIn r;
    r.shownMs = threadCpuMs() - shownFrom;
    r.formSize = button->parentWidget()->size();
    r.buttonSize = button->size();
    r.buttonLabel = button->label();
    r.banner = banner->message();
    r.windowSize = h.root->size();
    // The island's form scrolls when a message makes it taller.
    expectButtonsOnScreen(h.root.get(), screen, true);
    return r;
}

TEST(LongTextTest, AHugeOrUnbrokenSignInMessageKeepsTheFormAndItsButton)
{
    const RefusedSignIn usual = refuseSignIn(QStringLiteral("Usuario o contraseña incorrectos."));
    const struct
    {
        const char *name;
        QString message;
    } cases[] = {
        { "one megabyte", QString(QStringLiteral("Mensaje largo ")).repeated(75000) },
        { "ten kilobytes without a blank", QString(10240, QLatin1Char('W')) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const RefusedSignIn r = refuseSignIn(c.message);
        // Laying a megabyte out whole takes a core over half a second; shown as it is, a few
        // milliseconds, some tens in the sanitised build on a loaded machine.
        EXPECT_LT(r.shownMs, 400);
        EXPECT_EQ(r.banner, c.message);
        EXPECT_EQ(r.formSize.width(), usual.formSize.width());
        EXPECT_EQ(r.buttonSize, usual.buttonSize);
        EXPECT_EQ(r.buttonLabel, QStringLiteral("Ingresar"));
        EXPECT_EQ(r.windowSize, layoutSize(WindowLayout::islandLogin));
    }
}

// Every control of the island lies whole inside its card, none over another, and nothing scrolls.
void expectIslandFits(QWidget *screen)
{
    auto *island = find<IslandLogin>(screen, QStringLiteral("islandLogin"));
    auto *card = find<LoginCard>(screen, QStringLiteral("loginCard"));
    const QRect cardRect = island->cardRect();
    EXPECT_EQ(cardRect.size(), IslandLogin::cardSize);
    QList<QWidget *> controls;
    for (const char *name : { "title", "identifier", "password", "signInButton", "forgotButton", "mutedSmall",
             "registerButton", "closeButton" })
        controls << find<QWidget>(card, QString::fromLatin1(name));
    if (auto *slot = find<NoticeSlot>(card, QStringLiteral("notice")); slot->notice()) {
        controls << slot->banner();
        // The banner is whole: as tall as its lines need, and inside its slot.
        EXPECT_GE(slot->banner()->height(), slot->banner()->heightForWidth(slot->banner()->width()));
        EXPECT_TRUE(slot->rect().contains(slot->banner()->geometry()))
            << "banner " << slot->banner()->height() << " in a slot of " << slot->height();
    }
    controls << find<QWidget>(card, QStringLiteral("mascotBubble"));
    for (QWidget *w : controls) {
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisibleTo(island)) << qPrintable(w->objectName());
        const QRect r(w->mapTo(island, QPoint(0, 0)), w->size());
        EXPECT_TRUE(cardRect.contains(r)) << qPrintable(w->objectName()) << " at " << r.x() << "," << r.y()
                                          << " " << r.width() << "x" << r.height();
        const int wanted = w->hasHeightForWidth() ? w->heightForWidth(w->width()) : w->sizeHint().height();
        EXPECT_GE(r.height(), std::min(wanted, w->maximumHeight())) << qPrintable(w->objectName()) << " squeezed";
    }
    // The close button sits in the corner over the card; the form's parts follow one another.
    for (qsizetype i = 0; i < controls.size(); ++i)
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            const QRect a(controls[i]->mapTo(island, QPoint(0, 0)), controls[i]->size());
            const QRect b(controls[j]->mapTo(island, QPoint(0, 0)), controls[j]->size());
            EXPECT_FALSE(a.intersects(b))
                << qPrintable(controls[i]->objectName()) << " over " << qPrintable(controls[j]->objectName());
        }
    // "Ingresar" lifted (1.02) with its focus ring (4 around) still inside the form that holds it.
    auto *button = find<QWidget>(card, QStringLiteral("signInButton"));
    const QRect b = button->geometry();
    const int grow = int(std::ceil(b.width() * 0.01)) + 4;
    EXPECT_TRUE(button->parentWidget()->rect().contains(b.adjusted(-grow, -1, grow, 1)));
    for (auto *bar : screen->findChildren<QScrollBar *>())
        EXPECT_FALSE(bar->isVisibleTo(island)) << "a scroll bar in the island";
}

// The island's form fits its card with each notice it shows, the four-line "No se pudo conectar…"
// included, and with the messages under both fields.
TEST(LongTextTest, TheIslandsFormFitsWithEveryNotice)
{
    const QString notices[] = {
        ApiFailure::serverUnavailable().message(),
        QStringLiteral("Usuario o contraseña incorrectos."),
        ApiFailure::invalidData().message(),
        QStringLiteral("Correo confirmado. Ya puedes iniciar sesión."),
        QStringLiteral("Contraseña cambiada. Ya puedes iniciar sesión."),
        QStringLiteral("Demasiados intentos fallidos. Espera 15 minutos antes de volver a intentarlo o "
                       "recupera tu contraseña."),
        QString(10240, QLatin1Char('W')),
    };
    for (const QString &notice : notices) {
        SCOPED_TRACE(notice.left(40).toStdString());
        ScopedMotionSettings motion(true);
        SignInHarness h;
        auto *screen = h.show(new LoginScreen(*h.container), layoutSize(WindowLayout::islandLogin));
        auto *card = find<LoginCard>(screen, QStringLiteral("loginCard"));
        auto *island = find<IslandLogin>(screen, QStringLiteral("islandLogin"));
        ASSERT_TRUE(spinUntil([&] { return !island->isEntering(); }));
        ASSERT_TRUE(spinUntil([&] { return std::holds_alternative<SignedOut>(h.state()); }));
        h.server.on("POST", "/auth/login", FakeResponse::error(401, "invalid_credentials", notice.toUtf8()));
        QTest::keyClicks(
            find<KivoTextField>(card, QStringLiteral("identifier"))->lineEdit(), QStringLiteral("ana"));
        QTest::keyClicks(
            find<KivoTextField>(card, QStringLiteral("password"))->lineEdit(), QStringLiteral("clave"));
        QTest::mouseClick(find<QAbstractButton>(card, QStringLiteral("signInButton")), Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] { return card->notice().has_value(); }));
        drainEvents();
        expectIslandFits(screen);
        // A message cut short in the island stays whole where a screen reader and the tooltip read it.
        auto *banner = find<NoticeSlot>(card, QStringLiteral("notice"))->banner();
        EXPECT_EQ(banner->accessibleName(), PlainLabel::capped(notice));
    }
    {
        SCOPED_TRACE("both fields missing");
        ScopedMotionSettings motion(true);
        SignInHarness h;
        auto *screen = h.show(new LoginScreen(*h.container), layoutSize(WindowLayout::islandLogin));
        auto *card = find<LoginCard>(screen, QStringLiteral("loginCard"));
        ASSERT_TRUE(spinUntil([&] { return !find<IslandLogin>(screen, QStringLiteral("islandLogin"))->isEntering(); }));
        QTest::mouseClick(find<QAbstractButton>(card, QStringLiteral("signInButton")), Qt::LeftButton);
        drainEvents();
        EXPECT_TRUE(find<KivoTextField>(card, QStringLiteral("identifier"))->error().has_value());
        expectIslandFits(screen);
    }
}

// The part of w that shows in the island: its rectangle cut by every widget it lies in.
QRect shownPart(const QWidget *w, const QWidget *island)
{
    QRect r(w->mapTo(island, QPoint(0, 0)), w->size());
    for (const QWidget *p = w->parentWidget(); p && p != island; p = p->parentWidget())
        r &= QRect(p->mapTo(island, QPoint(0, 0)), p->size());
    return r;
}

// Each notice the island shows, as it comes: the service's answer to a sign-in, or a dialog that
// ended well. With motion on: the slot grows to the banner's height.
TEST(LongTextTest, EveryNoticeOfTheIslandShowsWholeAndNothingInTheFormIsSqueezed)
{
    const struct
    {
        const char *name;
        std::optional<FakeResponse> answer; // none: the dialog behind the button ends well
        const char *button;
        QString shown;
        bool emptyFirst = false; // an empty form was sent first: both fields show their messages
    } cases[] = {
        { "unreachable service", FakeResponse::dropped(), "signInButton", ApiFailure::serverUnavailable().message() },
        { "locked for a while",
            FakeResponse::error(429, "login_locked", "Demasiados intentos.").withHeader("Retry-After", "900"),
            "signInButton", QStringLiteral("Demasiados intentos. Inténtalo de nuevo en 15 minutos.") },
        { "locked", FakeResponse::error(429, "login_locked", "Demasiados intentos."), "signInButton",
            QStringLiteral("Demasiados intentos. Inténtalo de nuevo más tarde.") },
        { "wrong credentials",
            FakeResponse::error(401, "invalid_credentials", "Correo, usuario o contraseña incorrectos."),
            "signInButton", QStringLiteral("Correo, usuario o contraseña incorrectos.") },
        { "the service's long lock text",
            FakeResponse::error(403, "account_locked",
                "Demasiados intentos fallidos. Espera 15 minutos antes de volver a intentarlo o recupera tu "
                "contraseña."),
            "signInButton",
            QStringLiteral("Demasiados intentos fallidos. Espera 15 minutos antes de volver a intentarlo o "
                           "recupera tu contraseña.") },
        { "ten kilobytes without a blank", FakeResponse::error(401, "invalid_credentials", QByteArray(10240, 'W')),
            "signInButton", QString(10240, QLatin1Char('W')) },
        { "a broken answer", FakeResponse::json(400, "no es json"), "signInButton",
            ApiFailure::invalidData().message() },
        { "e-mail confirmed", std::nullopt, "registerButton",
            QStringLiteral("Correo confirmado. Ya puedes iniciar sesión.") },
        { "password changed", std::nullopt, "forgotButton",
            QStringLiteral("Contraseña cambiada. Ya puedes iniciar sesión.") },
        { "password changed under both fields' messages", std::nullopt, "forgotButton",
            QStringLiteral("Contraseña cambiada. Ya puedes iniciar sesión."), true },
        { "e-mail confirmed under both fields' messages", std::nullopt, "registerButton",
            QStringLiteral("Correo confirmado. Ya puedes iniciar sesión."), true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedMotionSettings motion(false);
        ManualScheduler clock;
        ScopedScheduler scoped(clock);
        SignInHarness h;
        auto *screen = h.show(new LoginScreen(*h.container), layoutSize(WindowLayout::islandLogin));
        auto *card = find<LoginCard>(screen, QStringLiteral("loginCard"));
        auto *island = find<IslandLogin>(screen, QStringLiteral("islandLogin"));
        clock.advance(600ms);
        ASSERT_TRUE(spinUntil([&] { return std::holds_alternative<SignedOut>(h.state()); }));
        ASSERT_FALSE(island->isEntering());
        if (c.emptyFirst) {
            QTest::mouseClick(find<QAbstractButton>(card, QStringLiteral("signInButton")), Qt::LeftButton);
            clock.advance(500ms);
            ASSERT_TRUE(find<KivoTextField>(card, QStringLiteral("password"))->error().has_value());
        }
        if (c.answer) {
            h.server.on("POST", "/auth/login", *c.answer);
            QTest::keyClicks(
                find<KivoTextField>(card, QStringLiteral("identifier"))->lineEdit(), QStringLiteral("ana"));
            QTest::keyClicks(
                find<KivoTextField>(card, QStringLiteral("password"))->lineEdit(), QStringLiteral("clave"));
        }
        QTest::mouseClick(find<QAbstractButton>(card, QString::fromLatin1(c.button)), Qt::LeftButton);
        if (!c.answer) {
            DialogHost *host = DialogHost::of(h.root.get());
            ASSERT_TRUE(spinUntil([&] { return host->topDialog() != nullptr; }));
            DialogHost::done(host->topDialog(), true);
        }
        ASSERT_TRUE(spinUntil([&] { return card->notice().has_value(); }));
        ASSERT_EQ(*card->notice(), c.shown);
        // The slot grows and the form shakes; then all stands still.
        for (int i = 0; i < 4; ++i) {
            clock.advance(200ms);
            drainEvents();
        }

        const QRect cardRect = island->cardRect();
        ASSERT_EQ(cardRect.size(), IslandLogin::cardSize);
        auto *title = find<QWidget>(card, QStringLiteral("title"));
        QWidget *form = title->parentWidget();
        // Nothing of the form is drawn shorter than it needs.
        const int formNeeds = form->hasHeightForWidth() ? form->heightForWidth(form->width())
                                                        : form->minimumSizeHint().height();
        EXPECT_GE(form->height(), formNeeds) << "the form";
        for (QWidget *part : form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!part->isVisibleTo(form))
                continue;
            const int needs = part->hasHeightForWidth() ? part->heightForWidth(part->width())
                                                        : part->sizeHint().height();
            EXPECT_GE(part->height(), std::min(std::max(needs, part->minimumSizeHint().height()), part->maximumHeight()))
                << qPrintable(part->objectName()) << " " << part->metaObject()->className() << " squeezed";
        }
        // The title stands clear of the card's top edge, whole.
        const QRect titleShown = shownPart(title, island);
        EXPECT_EQ(titleShown.size(), title->size()) << "the title is cut";
        EXPECT_GE(titleShown.top() - cardRect.top(), 12) << "the title touches the card's top edge";

        // The banner shows whole with its border, where the form scrolls once scrolled to it.
        NoticeBanner *banner = find<NoticeSlot>(card, QStringLiteral("notice"))->banner();
        EXPECT_EQ(banner->message(), c.shown);
        EXPECT_GE(banner->height(), banner->heightForWidth(banner->width()));
        for (QWidget *p = banner->parentWidget(); p; p = p->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(p))
                area->ensureWidgetVisible(banner, 0, 0);
        drainEvents();
        const QRect whole(banner->mapTo(island, QPoint(0, 0)), banner->size());
        const QRect shown = shownPart(banner, island);
        EXPECT_EQ(shown, whole) << "banner " << whole.y() << "+" << whole.height() << " shows " << shown.y()
                                << "+" << shown.height();
        EXPECT_TRUE(cardRect.contains(whole));
    }
}

// A window at a layout's size holding one view, as the root view holds the route's view.
struct LayoutWindow
{
    explicit LayoutWindow(QSize size) : window(std::make_unique<QWidget>())
    {
        auto *column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        window->resize(size);
    }
    void show(QWidget *view)
    {
        window->layout()->addWidget(view);
        window->show();
        drainEvents();
    }
    std::unique_ptr<QWidget> window;
};

TEST(LongTextTest, ALongUnbrokenDisplayNameNeverWidensAWindow)
{
    SignInHarness h;
    const QByteArray longName(400, 'N');
    const Account account = Account::fromJson(parseJson(accountJson(longName)));
    const struct
    {
        const char *name;
        QSize size;
        std::function<QWidget *()> view;
    } cases[] = {
        { "home", layoutSize(WindowLayout::workspace),
            [&] { return new HomeScreen(*h.container, account); } },
        { "assistant", layoutSize(WindowLayout::compact),
            [&] { return new AssistantHost(*h.container, account); } },
        { "validation ready", layoutSize(WindowLayout::compact),
            [&] {
                return new ValidationStageView(*h.container, ValidationStage::ready, account.displayName);
            } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LayoutWindow w(c.size);
        QWidget *view = c.view();
        w.show(view);
        EXPECT_EQ(w.window->size(), c.size);
        EXPECT_LE(w.window->minimumSizeHint().width(), c.size.width());
        expectButtonsOnScreen(w.window.get(), view);
        // The name is there, cut where it does not fit.
        bool named = false;
        const QString cut = QString::fromLatin1(longName.left(PlainLabel::shownCap));
        for (auto *label : view->findChildren<PlainLabel *>())
            named = named || label->text().contains(cut);
        // A painted card (the assistant's welcome) names the account in its description.
        for (auto *part : view->findChildren<QWidget *>())
            named = named || part->accessibleDescription().contains(cut);
        EXPECT_TRUE(named);
    }

    // The avatar's menu names the account on one cut line, never as wide as the name.
    ProfileMenu avatar(*h.container, account, 20);
    std::unique_ptr<QMenu> menu(avatar.buildMenu());
    EXPECT_LT(menu->sizeHint().width(), layoutSize(WindowLayout::compact).width() + 300);
    auto *entry = menu->findChild<PlainLabel *>(QStringLiteral("nameEntryLabel"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->lines(), PlainLabel::Lines::single);
}

// The card goes while its dialog is open: closing the dialog later touches nothing of it.
TEST(LongTextTest, TheSignInCardMayGoWhileItsDialogIsOpen)
{
    ScopedMotionSettings motion(true);
    SignInHarness h;
    auto *screen = h.show(new LoginScreen(*h.container), layoutSize(WindowLayout::islandLogin));
    auto *card = find<LoginCard>(screen, QStringLiteral("loginCard"));
    auto *island = find<IslandLogin>(screen, QStringLiteral("islandLogin"));
    ASSERT_TRUE(spinUntil([&] { return !island->isEntering(); }));
    QTest::mouseClick(find<QAbstractButton>(card, QStringLiteral("registerButton")), Qt::LeftButton);
    DialogHost *host = DialogHost::of(h.root.get());
    ASSERT_TRUE(spinUntil([&] { return qobject_cast<RegisterDialog *>(host->topDialog()) != nullptr; }));
    EXPECT_TRUE(card->isDialogOpen());
    const auto layouts = h.sizer->layouts;

    delete screen;
    DialogHost::done(host->topDialog(), false);
    drainEvents();
    ASSERT_TRUE(spinUntil([&] { return host->topDialog() == nullptr; }));
    drainEvents();
    EXPECT_EQ(h.sizer->layouts, layouts) << "the island is not put back for a card that went";
}

} // namespace
