// The do-not-disturb probe on a real session bus, and its full-screen look-up on a real X server.
#include "core/async/ManualScheduler.h"
#include "core/platform/DesktopPresenceProbe.h"

#include "Await.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#ifdef KIVO_HAVE_XCB
#include <xcb/xcb.h>
#endif

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

namespace {

// Checks the desktop probe against real servers: a session bus where a child process plays the
// notification daemon, and an Xvfb display where the test plays the window manager. Bus tests call
// own to start the child in one of its modes and then ask isBusy; full-screen tests make windows,
// name one as active on the root and ask foreignFullScreen. Both fixtures install a
// ManualScheduler, so the scheduler's time moves by advance. Bus tests skip when the name already
// has an owner, whose answer would take the place of the child's.
bool hasOwner()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QStringLiteral("org.freedesktop.Notifications"));
}

class Presence : public ::testing::Test
{
protected:
    // scheduler is declared before scoped, so it exists when scoped takes it and is destroyed
    // after it.
    Presence() : scoped(scheduler) { }
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus (the suite runs inside one through scripts/with-keyring)";
        if (hasOwner())
            GTEST_SKIP() << "a notification daemon already runs on this bus";
    }
    void TearDown() override
    {
        if (owner.state() != QProcess::NotRunning) {
            owner.kill();
            owner.waitForFinished(5000);
        }
        // The bus may drop the name a little after the process ends; without this wait the next
        // SetUp could still see an owner and skip.
        spinUntil([] { return !hasOwner(); }, 5000);
    }
    void own(const char *mode)
    {
        owner.setProgram(QStringLiteral(KIVO_NOTIFICATIONS_OWNER));
        owner.setArguments({ QString::fromLatin1(mode) });
        owner.start();
        ASSERT_TRUE(owner.waitForStarted(5000));
        QByteArray out;
        // A started process does not own the name yet; it prints ready once it does. The output is
        // gathered because the word may arrive in pieces.
        ASSERT_TRUE(spinUntil([&] {
            out += owner.readAllStandardOutput();
            return out.contains("ready");
        }));
    }
    // An owner that answers gets time to answer on a loaded machine; the product's limit is for the
    // owner that never does.
    DesktopPresenceProbe probe(std::chrono::milliseconds busTimeout = 5000ms)
    {
        // X11 is left out, so a full-screen window on the machine's own display cannot make a bus
        // test busy.
        return DesktopPresenceProbe(DesktopPresenceProbe::Options { .lookAtX11 = false, .busTimeout = busTimeout });
    }

    ManualScheduler scheduler;
    ScopedScheduler scoped;
    QProcess owner;
};

TEST_F(Presence, NoOwnerIsFree)
{
    auto p = probe();
    EXPECT_FALSE(p.isBusy());
}

TEST_F(Presence, InhibitedNotificationsAreBusy)
{
    own("true");
    auto p = probe();
    EXPECT_TRUE(p.isBusy());
}

TEST_F(Presence, AllowedNotificationsAreFree)
{
    own("false");
    auto p = probe();
    EXPECT_FALSE(p.isBusy());
}

TEST_F(Presence, AnOwnerThatNeverAnswersIsFreeSoon)
{
    own("hang");
    auto p = probe(DesktopPresenceProbe::Options {}.busTimeout);
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(p.isBusy());
    // The bus's own limit is 25 s; the probe gives up after its 150 ms (with room for a loaded machine).
    EXPECT_LT(t.elapsed(), 2000);
}

// The answer is kept for two seconds of the scheduler's clock.
TEST_F(Presence, TheAnswerIsKeptTwoSeconds)
{
    own("true");
    auto p = probe();
    EXPECT_TRUE(p.isBusy());
    owner.kill();
    owner.waitForFinished(5000);
    ASSERT_TRUE(spinUntil([] { return !hasOwner(); }));
    // The owner is gone before the clock moves, so busy at 1900 ms can come from the kept answer
    // alone. Free at 1900 + 100 = 2000 ms shows that the limit itself already counts as expired.
    scheduler.advance(1900ms);
    EXPECT_TRUE(p.isBusy());
    scheduler.advance(100ms);
    EXPECT_FALSE(p.isBusy());
}

#ifdef KIVO_HAVE_XCB
// A real X server (Xvfb) with no window manager: the test sets the root's active window and the
// window's full-screen state itself, as a window manager would.
class FullScreen : public ::testing::Test
{
protected:
    FullScreen() : scoped(scheduler) { }
    void SetUp() override
    {
        xvfb.setProgram(QStringLiteral("Xvfb"));
        // With -displayfd 1 Xvfb picks a free display and writes its number to standard output:
        // "99" and a newline become ":99" below.
        xvfb.setArguments({ QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
            QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("800x600x24") });
        xvfb.start();
        if (!xvfb.waitForStarted(5000))
            GTEST_SKIP() << "Xvfb is not installed";
        QByteArray out;
        ASSERT_TRUE(spinUntil([&] {
            out += xvfb.readAllStandardOutput();
            return out.contains('\n');
        }));
        display = ":" + out.trimmed();
        c = xcb_connect(display.constData(), nullptr);
        // xcb_connect returns an object even when it fails, so the error has to be asked for.
        ASSERT_FALSE(xcb_connection_has_error(c));
        root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    }
    void TearDown() override
    {
        if (c)
            xcb_disconnect(c);
        xvfb.kill();
        xvfb.waitForFinished(5000);
    }
    // The 0 lets the server create an atom it does not know yet, as on a display without a window
    // manager. The reply is the caller's to free.
    xcb_atom_t atom(const char *name)
    {
        auto *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = r->atom;
        free(r);
        return a;
    }
    // The window is not mapped, so its properties have to be enough for the probe.
    xcb_window_t window(bool fullScreen)
    {
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, root, 0, 0, 100, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
            XCB_COPY_FROM_PARENT, 0, nullptr);
        if (fullScreen) {
            const xcb_atom_t state = atom("_NET_WM_STATE_FULLSCREEN");
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1, &state);
        }
        xcb_flush(c);
        return w;
    }
    void activate(xcb_window_t w)
    {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1, &w);
        xcb_aux_sync();
    }
    // Waiting for a reply forces a round trip. The server handles one connection's requests in
    // order, so the properties are in place before the probe looks.
    void xcb_aux_sync() { free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

    ManualScheduler scheduler;
    ScopedScheduler scoped;
    QProcess xvfb;
    QByteArray display;
    xcb_connection_t *c = nullptr;
    xcb_window_t root = 0;
};

TEST_F(FullScreen, AForeignFullScreenWindowIsBusy)
{
    // game and ours both carry the full-screen state, so the isOurs callback alone tells them
    // apart; editor lacks the state. Going back to game at the end shows that an earlier answer is
    // not kept here.
    const xcb_window_t game = window(true), ours = window(true), editor = window(false);
    DesktopPresenceProbe probe(DesktopPresenceProbe::Options {
        .lookAtX11 = true, .display = display, .isOurs = [ours](quint32 w) { return w == ours; } });
    EXPECT_FALSE(probe.foreignFullScreen()); // no active window yet
    activate(game);
    EXPECT_TRUE(probe.foreignFullScreen());
    activate(ours);
    EXPECT_FALSE(probe.foreignFullScreen());
    activate(editor);
    EXPECT_FALSE(probe.foreignFullScreen());
    activate(game);
    EXPECT_TRUE(probe.foreignFullScreen());
}
#endif

} // namespace
