#include "core/platform/QtNativeWindow.h"

#include <QApplication>
#include <QCloseEvent>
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
}

QtNativeWindow::~QtNativeWindow()
{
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

void QtNativeWindow::setBounds(const QRect &bounds)
{
    if (!m_window)
        return;
    if (m_batch > 0)
        m_pending = bounds;
    else
        m_window->setGeometry(bounds);
}

void QtNativeWindow::setSize(const QSize &size)
{
    if (!m_window)
        return;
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

void QtNativeWindow::show()
{
    if (!m_window)
        return;
    m_window->show();
    m_window->raise();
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
    if (watched != m_window)
        return false;
    if (event->type() == QEvent::Close && m_preventClose && !m_closing) {
        event->ignore();
        const auto listeners = m_listeners;
        for (WindowListener *l : listeners)
            l->onWindowCloseRequested();
        return true;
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
