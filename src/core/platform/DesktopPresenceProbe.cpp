/*
 * Tells whether the user is busy, so that notices can be held back. isBusy() serves a recent
 * answer or calls query(), which asks the Windows shell, or elsewhere the notification service
 * first and the X server only if that did not say busy. A source that cannot be reached or fails
 * counts as not busy. The X connection is opened at the first look that needs it and reused,
 * together with its atoms, until it breaks.
 */
#include "core/platform/DesktopPresenceProbe.h"

#include "core/async/Scheduler.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QWindow>

#ifdef Q_OS_WIN
#include <windows.h>
#include <shellapi.h>
#endif

#ifdef KIVO_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace kivo {

namespace {
constexpr qint64 cacheMs = 2000;
} // namespace

#ifdef KIVO_HAVE_XCB
// One X connection with the root window and the atoms looked up through it. A null connection
// after construction means that it failed; the look-ups below need a live one, so the caller
// checks first.
struct DesktopPresenceProbe::X11
{
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t activeWindow = XCB_ATOM_NONE;
    xcb_atom_t wmState = XCB_ATOM_NONE;
    xcb_atom_t fullScreen = XCB_ATOM_NONE;

    explicit X11(const QByteArray &display)
    {
        int screenNumber = 0;
        connection = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
        // xcb_connect() never returns null: even a failed connection is an object that
        // xcb_disconnect() has to free.
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            connection = nullptr;
            return;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
        // Steps to the screen the display name selects: for ":0.1" screenNumber is 1, so the
        // iterator advances once.
        for (int i = 0; i < screenNumber && it.rem; ++i)
            xcb_screen_next(&it);
        if (!it.rem) {
            xcb_disconnect(connection);
            connection = nullptr;
            return;
        }
        root = it.data->root;
        activeWindow = atom("_NET_ACTIVE_WINDOW");
        wmState = atom("_NET_WM_STATE");
        fullScreen = atom("_NET_WM_STATE_FULLSCREEN");
    }
    ~X11()
    {
        if (connection)
            xcb_disconnect(connection);
    }
    X11(const X11 &) = delete;
    X11 &operator=(const X11 &) = delete;

    xcb_atom_t atom(const char *name) const
    {
        // The 0 is only_if_exists: a name the server does not know yet is created, so
        // XCB_ATOM_NONE is left for a failed request.
        const auto cookie = xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name);
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return a;
    }

    // The values of a property of 32-bit items (windows, atoms).
    std::vector<quint32> property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) const
    {
        std::vector<quint32> out;
        // Reads at most 64 items of 32 bits from the start and leaves the property in place. A
        // missing property, or one of another type, gives an empty list.
        const auto cookie = xcb_get_property(connection, 0, window, name, type, 0, 64);
        xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr);
        if (reply && reply->format == 32) {
            const auto *values = static_cast<const quint32 *>(xcb_get_property_value(reply));
            // The length is in bytes: 8 bytes are 2 values.
            const int n = xcb_get_property_value_length(reply) / 4;
            out.assign(values, values + n);
        }
        free(reply);
        return out;
    }

    std::optional<quint32> active() const
    {
        const auto windows = property(root, activeWindow, XCB_ATOM_WINDOW);
        // A window of 0 means that no window is active.
        if (windows.empty() || windows.front() == 0)
            return std::nullopt;
        return windows.front();
    }

    bool isFullScreen(quint32 window) const
    {
        for (quint32 a : property(window, wmState, XCB_ATOM_ATOM))
            if (a == fullScreen)
                return true;
        return false;
    }
};
#else
struct DesktopPresenceProbe::X11
{ };
#endif

DesktopPresenceProbe::DesktopPresenceProbe() : DesktopPresenceProbe(Options {}) { }

DesktopPresenceProbe::DesktopPresenceProbe(Options options) : m_options(std::move(options))
{
    if (!m_options.isOurs)
        m_options.isOurs = [](quint32 window) {
            // winId() is an X window id only on the xcb platform; elsewhere an equal number would
            // be mere chance.
            if (QGuiApplication::platformName() != QLatin1String("xcb"))
                return false;
            // handle() is tested before winId(), which would create the native window of a QWindow
            // that has none yet.
            for (const QWindow *w : QGuiApplication::topLevelWindows())
                if (w->handle() && quint32(w->winId()) == window)
                    return true;
            return false;
        };
}

DesktopPresenceProbe::~DesktopPresenceProbe() = default;

bool DesktopPresenceProbe::isBusy()
{
    const QDateTime now = Scheduler::current().now();
    // A negative span means that the clock was set back; the old answer is then dropped instead of
    // being kept until the clock catches up. An answer is reused at 1999 ms and asked for anew at
    // 2000 ms.
    if (m_askedAt && m_askedAt->msecsTo(now) >= 0 && m_askedAt->msecsTo(now) < cacheMs)
        return m_busy;
    m_busy = query();
    m_askedAt = now;
    return m_busy;
}

bool DesktopPresenceProbe::query()
{
#ifdef Q_OS_WIN
    QUERY_USER_NOTIFICATION_STATE state {};
    if (SHQueryUserNotificationState(&state) != S_OK)
        return false;
    return state == QUNS_BUSY || state == QUNS_RUNNING_D3D_FULL_SCREEN || state == QUNS_PRESENTATION_MODE;
#else
    return notificationsInhibited() || foreignFullScreen();
#endif
}

bool DesktopPresenceProbe::notificationsInhibited() const
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    call << QStringLiteral("org.freedesktop.Notifications") << QStringLiteral("Inhibited");
    // Asking must never start a notification daemon just to hear "no".
    call.setAutoStartService(false);
    // Blocks without running the event loop, for at most the time limit.
    const QDBusMessage reply = bus.call(call, QDBus::Block, int(m_options.busTimeout.count()));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    QVariant value = reply.arguments().constFirst();
    if (value.canConvert<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    // Strictly a bool: a string "true" does not count, though toBool() alone would accept it.
    return value.typeId() == QMetaType::Bool && value.toBool();
}

bool DesktopPresenceProbe::foreignFullScreen()
{
#ifdef KIVO_HAVE_XCB
    if (!m_options.lookAtX11)
        return false;
    if (m_options.display.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    // An object whose connection failed stays in m_x11 and is replaced here at the next look, so
    // an X server that comes back is found. Atoms belong to one server run, so they are interned
    // anew with the connection.
    if (!m_x11 || !m_x11->connection || xcb_connection_has_error(m_x11->connection))
        m_x11 = std::make_unique<X11>(m_options.display);
    if (!m_x11->connection)
        return false;
    const auto active = m_x11->active();
    if (!active || m_options.isOurs(*active))
        return false;
    return m_x11->isFullScreen(*active);
#else
    return false;
#endif
}

const Provider<std::shared_ptr<PresenceProbe>> presenceProbeProvider(
    Keep::Kept, "presenceProbeProvider", [](Ref &) { return std::make_shared<DesktopPresenceProbe>(); });

} // namespace kivo
