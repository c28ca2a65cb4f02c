#include "core/platform/QtNativeWindow.h"

#include "core/platform/WindowGrip.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace kivo {

const char *const QtNativeWindow::mainWindowProperty = "kivoMainWindow";

QtNativeWindow::QtNativeWindow(QWidget *window) : m_window(window)
{
    const Qt::WindowFlags f = window->windowFlags();
    m_frameless = f.testFlag(Qt::FramelessWindowHint);
    m_onTop = f.testFlag(Qt::WindowStaysOnTopHint);
    m_inTaskbar = (f & Qt::WindowType_Mask) != Qt::Tool;
    m_shadow = !f.testFlag(Qt::NoDropShadowWindowHint);
    window->installEventFilter(this);
    watchHandle();
}

QtNativeWindow::~QtNativeWindow()
{
    showGripCursor({});
    if (m_handle)
        m_handle->removeEventFilter(this);
    if (m_window)
        m_window->removeEventFilter(this);
}

void QtNativeWindow::beginFlagBatch()
{
    ++m_batch;
}

void QtNativeWindow::endFlagBatch()
{
    if (m_batch > 0 && --m_batch == 0)
        applyFlags();
}

QRect QtNativeWindow::geometry() const
{
    if (m_pending)
        return *m_pending;
    return m_window ? m_window->geometry() : QRect();
}

void QtNativeWindow::applyFlags()
{
    if (!m_window || m_batch > 0)
        return;
    const std::optional<QRect> pending = std::exchange(m_pending, std::nullopt);
    Qt::WindowFlags f = m_inTaskbar ? Qt::Window : Qt::Tool;
    if (m_frameless)
        f |= Qt::FramelessWindowHint;
    if (m_onTop)
        f |= Qt::WindowStaysOnTopHint;
    if (!m_shadow)
        f |= Qt::NoDropShadowWindowHint;
    // Qt adds title and button hints of its own; only the bits set here decide.
    const Qt::WindowFlags ours = Qt::WindowType_Mask | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
        | Qt::NoDropShadowWindowHint;
    if ((m_window->windowFlags() & ours) == f) {
        if (pending)
            m_window->setGeometry(*pending);
        return;
    }
    const bool visible = m_window->isVisible();
    const QRect geometry = pending.value_or(m_window->geometry());
    m_window->setWindowFlags(f);
    m_window->setGeometry(geometry);
    if (visible)
        m_window->show();
}

void QtNativeWindow::setFrameless(bool frameless)
{
    m_frameless = frameless;
    applyFlags();
}

void QtNativeWindow::setShadow(bool shadow)
{
    m_shadow = shadow;
    applyFlags();
}

void QtNativeWindow::setAlwaysOnTop(bool onTop)
{
    m_onTop = onTop;
    applyFlags();
}

void QtNativeWindow::setShownInTaskbar(bool shown)
{
    m_inTaskbar = shown;
    applyFlags();
}

void QtNativeWindow::setBackgroundColor(const QColor &color)
{
    if (!m_window)
        return;
    QPalette p = m_window->palette();
    p.setColor(QPalette::Window, color);
    m_window->setPalette(p);
    m_window->setAutoFillBackground(color.alpha() == 255);
}

void QtNativeWindow::leaveMaximized()
{
    const Qt::WindowStates state = m_window->windowState();
    if (state & (Qt::WindowMaximized | Qt::WindowFullScreen))
        m_window->setWindowState(state & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
}

void QtNativeWindow::setBounds(const QRect &bounds)
{
    if (!m_window)
        return;
    leaveMaximized();
    if (m_batch > 0)
        m_pending = bounds;
    else
        m_window->setGeometry(bounds);
}

void QtNativeWindow::setSize(const QSize &size)
{
    if (!m_window)
        return;
    leaveMaximized();
    if (m_batch > 0)
        m_pending = QRect(geometry().topLeft(), size);
    else
        m_window->resize(size);
}

void QtNativeWindow::center()
{
    if (!m_window)
        return;
    const QScreen *screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = geometry().size();
    const QPoint at(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
    if (m_batch > 0)
        m_pending = QRect(at, size);
    else
        m_window->move(at);
}

void QtNativeWindow::syncActivation()
{
    // A native window re-created for new flags keeps its QWindow, which the toolkit still counts as
    // its focus window while the widget lost its place as the active window; the new native
    // window's activation is then taken for no change, and the widget never hears that it is active
    // again (no focus ring, no caret, no tooltips). The two are put back in step here.
    QWindow *handle = m_window ? m_window->windowHandle() : nullptr;
    if (handle && m_window->isVisible() && QGuiApplication::focusWindow() == handle
        && QApplication::activeWindow() != m_window)
        QApplication::setActiveWindow(m_window);
}

void QtNativeWindow::show()
{
    if (!m_window)
        return;
    m_window->show();
    m_window->raise();
    syncActivation();
}

void QtNativeWindow::showInactive()
{
    if (!m_window)
        return;
    const bool before = m_window->testAttribute(Qt::WA_ShowWithoutActivating);
    m_window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    m_window->show();
    m_window->setAttribute(Qt::WA_ShowWithoutActivating, before);
}

void QtNativeWindow::focus()
{
    if (!m_window)
        return;
    m_window->raise();
    m_window->activateWindow();
    syncActivation();
}

void QtNativeWindow::hide()
{
    if (m_window)
        m_window->hide();
}

void QtNativeWindow::startDragging()
{
    if (m_window && m_window->windowHandle())
        m_window->windowHandle()->startSystemMove();
}

void QtNativeWindow::minimize()
{
    if (m_window)
        m_window->showMinimized();
}

void QtNativeWindow::toggleMaximized()
{
    if (!m_window)
        return;
    if (m_window->isMaximized())
        m_window->showNormal();
    else
        m_window->showMaximized();
}

void QtNativeWindow::setUserResizable(std::optional<QSize> minimum)
{
    if (!m_window)
        return;
    m_resizeMinimum = minimum;
    if (minimum) {
        m_window->setMinimumSize(*minimum);
        m_minimumSet = true;
    } else {
        m_drag.reset();
        showGripCursor({});
        if (m_minimumSet) {
            // Back to no minimum of ours: the window's layout decides again.
            m_window->setMinimumSize(0, 0);
            m_minimumSet = false;
        }
    }
    watchHandle();
}

void QtNativeWindow::watchHandle()
{
    QWindow *handle = m_window ? m_window->windowHandle() : nullptr;
    if (handle == m_handle)
        return;
    if (m_handle)
        m_handle->removeEventFilter(this);
    m_handle = handle;
    if (m_handle)
        m_handle->installEventFilter(this);
}

Qt::Edges QtNativeWindow::gripEdges(QPointF pos) const
{
    if (!m_resizeMinimum || !m_window
        || (m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return {};
    return windowGrip::edgesAt(m_window->size(), pos);
}

void QtNativeWindow::showGripCursor(Qt::Edges edges)
{
    // Over the whole application while the pointer is in the band: the widgets below keep their own.
    const std::optional<Qt::CursorShape> shape
        = edges ? std::optional<Qt::CursorShape>(windowGrip::cursorFor(edges)) : std::nullopt;
    if (shape == m_gripCursor)
        return;
    if (!shape)
        QGuiApplication::restoreOverrideCursor();
    else if (m_gripCursor)
        QGuiApplication::changeOverrideCursor(QCursor(*shape));
    else
        QGuiApplication::setOverrideCursor(QCursor(*shape));
    m_gripCursor = shape;
}

bool QtNativeWindow::gripEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto *e = static_cast<QMouseEvent *>(event);
        if (m_drag) {
            if (m_window && m_resizeMinimum) {
                const QPoint delta = (e->globalPosition() - m_drag->pressedAt).toPoint();
                m_window->setGeometry(windowGrip::resized(m_drag->start, m_drag->edges, delta, *m_resizeMinimum));
            }
            return true;
        }
        showGripCursor(gripEdges(e->position()));
        return false;
    }
    case QEvent::MouseButtonPress: {
        const auto *e = static_cast<QMouseEvent *>(event);
        const Qt::Edges edges = e->button() == Qt::LeftButton ? gripEdges(e->position()) : Qt::Edges();
        if (!edges)
            return false;
        // The window system resizes where it can (X11 with a window manager, Wayland); elsewhere
        // the window follows the pointer itself.
        if (m_handle && m_handle->startSystemResize(edges))
            m_systemResize = true;
        else
            m_drag = GripDrag { edges, e->globalPosition(), m_window->geometry() };
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton || (!m_drag && !m_systemResize))
            return false;
        m_drag.reset();
        m_systemResize = false;
        showGripCursor(gripEdges(e->position()));
        return true;
    }
    case QEvent::MouseButtonDblClick:
        return bool(gripEdges(static_cast<QMouseEvent *>(event)->position()));
    case QEvent::Leave:
        if (!m_drag)
            showGripCursor({});
        return false;
    default:
        return false;
    }
}

void QtNativeWindow::requestClose()
{
    // The same close event a system close sends: the filter hands it to the listeners while prevented.
    if (m_window)
        m_window->close();
}

void QtNativeWindow::close()
{
    if (!m_window)
        return;
    m_closing = true;
    m_window->close();
    m_closing = false;
}

QRect QtNativeWindow::bounds() const
{
    return geometry();
}

bool QtNativeWindow::isVisible() const
{
    return m_window && m_window->isVisible();
}

void QtNativeWindow::setPreventClose(bool prevent)
{
    m_preventClose = prevent;
}

void QtNativeWindow::addListener(WindowListener *listener)
{
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void QtNativeWindow::removeListener(WindowListener *listener)
{
    std::erase(m_listeners, listener);
}

bool QtNativeWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched && watched == m_handle)
        return gripEvent(event);
    if (watched != m_window)
        return false;
    // A re-created native window may come with a new handle.
    if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange)
        watchHandle();
    if (event->type() == QEvent::Hide) {
        m_drag.reset();
        m_systemResize = false;
        showGripCursor({});
    }
    if (event->type() == QEvent::Close && m_preventClose && !m_closing) {
        event->ignore();
        const auto listeners = m_listeners;
        for (WindowListener *l : listeners)
            l->onWindowCloseRequested();
        return true;
    }
    if (event->type() == QEvent::Close) {
        // The widget may still refuse the close; once the event is through, a hidden window closed.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_window || m_window->isVisible())
                    return;
                const auto listeners = m_listeners;
                for (WindowListener *l : listeners)
                    l->onWindowClosed();
            },
            Qt::QueuedConnection);
    }
    if (event->type() == QEvent::WindowDeactivate) {
        const auto listeners = m_listeners;
        for (WindowListener *l : listeners)
            l->onWindowFocusLost();
    }
    return false;
}

void QtNativeWindowService::markMainWindow(QWidget *widget)
{
    widget->setProperty(QtNativeWindow::mainWindowProperty, true);
}

NativeWindow *QtNativeWindowService::currentWindow()
{
    if (m_window && m_window->widget()
        && m_window->widget()->property(QtNativeWindow::mainWindowProperty).toBool())
        return m_window.get();
    m_window.reset();
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *w : widgets)
        if (w->property(QtNativeWindow::mainWindowProperty).toBool()) {
            m_window = std::make_unique<QtNativeWindow>(w);
            return m_window.get();
        }
    return nullptr;
}

namespace {
DisplayInfo infoOf(const QScreen &screen)
{
    const qreal dpr = screen.devicePixelRatio();
    const QRect g = screen.geometry();
    return DisplayInfo { QSize(qRound(g.width() * dpr), qRound(g.height() * dpr)), dpr,
        screen.availableGeometry() };
}
} // namespace

std::vector<DisplayInfo> QtNativeWindowService::displays() const
{
    std::vector<DisplayInfo> out;
    for (const QScreen *s : QGuiApplication::screens())
        out.push_back(infoOf(*s));
    return out;
}

std::optional<DisplayInfo> QtNativeWindowService::primaryDisplay() const
{
    const QScreen *s = QGuiApplication::primaryScreen();
    if (!s)
        return std::nullopt;
    return infoOf(*s);
}

const Provider<std::shared_ptr<NativeWindowService>> nativeWindowServiceProvider(Keep::Kept,
    "nativeWindowServiceProvider", [](Ref &) { return std::make_shared<QtNativeWindowService>(); });

} // namespace kivo
