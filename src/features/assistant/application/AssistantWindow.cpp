/*
 * Moves, shows and hides the application's current native window for the assistant, and ends the
 * program. Each window operation asks the service for the current window again, so a missing one
 * makes the call do nothing. start and stop are a pair sharing the listener, the remembered window
 * and its close prevention. The destructor and the provider's disposal both call stop, which
 * returns at once when nothing is listening.
 */
#include "features/assistant/application/AssistantWindow.h"

#include "core/platform/TrayService.h"
#include "core/window/FloatingWindow.h"

#include <QCoreApplication>

namespace kivo {

class DesktopAssistantWindow::Listener final : public WindowListener
{
public:
    Listener(std::function<void()> onBlur, std::function<void()> onClose)
        : m_onBlur(std::move(onBlur)), m_onClose(std::move(onClose))
    { }
    // The close itself is already cancelled: closing is prevented while the assistant listens.
    void onWindowCloseRequested() override
    {
        if (m_onClose)
            m_onClose();
    }
    void onWindowFocusLost() override
    {
        if (m_onBlur)
            m_onBlur();
    }

private:
    std::function<void()> m_onBlur;
    std::function<void()> m_onClose;
};

// An empty exit is replaced here, so quit can call m_exit unchecked; an empty beforeQuit stays
// empty and is tested there.
DesktopAssistantWindow::DesktopAssistantWindow(
    std::shared_ptr<NativeWindowService> windows, std::function<void()> beforeQuit, std::function<void(int)> exit)
    : m_windows(std::move(windows)), m_beforeQuit(std::move(beforeQuit)),
      m_exit(exit ? std::move(exit) : [](int code) { QCoreApplication::exit(code); })
{ }

DesktopAssistantWindow::~DesktopAssistantWindow()
{
    stop();
}

void DesktopAssistantWindow::start(std::function<void()> onBlur, std::function<void()> onCloseRequested)
{
    // Checked before anything changes: without a window an earlier listener stays in place and the
    // new callbacks are dropped.
    NativeWindow *window = m_windows->currentWindow();
    if (!window)
        return;
    // The window was given a raw pointer to the old listener, which the assignment below destroys,
    // so it has to be taken off first.
    if (m_listening)
        stop();
    m_listening = std::make_unique<Listener>(std::move(onBlur), std::move(onCloseRequested));
    m_listenedTo = window;
    window->setPreventClose(true);
    window->addListener(m_listening.get());
}

void DesktopAssistantWindow::stop()
{
    if (!m_listening)
        return;
    // Only the window we listened to, and only while it is still the current one.
    if (NativeWindow *window = m_windows->currentWindow(); window && window == m_listenedTo) {
        window->removeListener(m_listening.get());
        // Else the sign-in window that follows a sign-out would ignore every close.
        window->setPreventClose(false);
    }
    // Reset even when the window has changed, so listening() is false afterwards. m_listenedTo is
    // only compared, never dereferenced, as its window may be gone.
    m_listening.reset();
    m_listenedTo = nullptr;
}

void DesktopAssistantWindow::showCompact()
{
    NativeWindow *window = m_windows->currentWindow();
    if (!window)
        return;
    FloatingWindow::dockBottomRight(*m_windows, QSize(430, 620), false);
    window->show();
    window->focus();
}

void DesktopAssistantWindow::showPanel(QSize size)
{
    NativeWindow *window = m_windows->currentWindow();
    if (!window)
        return;
    FloatingWindow::dockBottomRight(*m_windows, size, true);
    window->show();
    window->focus();
}

void DesktopAssistantWindow::showFloating(QSize size)
{
    NativeWindow *window = m_windows->currentWindow();
    if (!window)
        return;
    FloatingWindow::dockBottomRight(*m_windows, size, true);
    // Unlike showCompact and showPanel, this path does not ask for the focus.
    window->showInactive();
}

void DesktopAssistantWindow::hide()
{
    if (NativeWindow *window = m_windows->currentWindow())
        window->hide();
}

void DesktopAssistantWindow::quit()
{
    if (m_beforeQuit)
        m_beforeQuit();
    m_exit(0);
}

const Provider<std::shared_ptr<AssistantWindow>> assistantWindowProvider(
    Keep::Kept, "assistantWindowProvider", [](Ref &ref) {
        // Held weakly so that this window does not prolong the tray service's life; if the service
        // is gone, quitting skips the step.
        std::weak_ptr<TrayService> tray = ref.read(trayServiceProvider);
        auto window = std::make_shared<DesktopAssistantWindow>(ref.read(nativeWindowServiceProvider), [tray] {
            if (auto t = tray.lock())
                t->stop();
        });
        ref.onDispose([window] { window->stop(); });
        return std::shared_ptr<AssistantWindow>(window);
    });

void preferX11OnWayland()
{
    // A platform already chosen wins. With QT_QPA_PLATFORM unset and WAYLAND_DISPLAY "wayland-0"
    // the result is "xcb"; either Wayland sign is enough.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

} // namespace kivo
