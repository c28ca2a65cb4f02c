#pragma once

#include "core/platform/NativeWindow.h"
#include "core/state/ProviderContainer.h"

#include <QSize>

#include <functional>
#include <memory>

namespace kivo {

// The floating assistant's view of the application's one window.
class AssistantWindow
{
public:
    virtual ~AssistantWindow() = default;
    // Listens to the window: a close request is cancelled and reported, a loss of focus reported.
    virtual void start(std::function<void()> onBlur, std::function<void()> onCloseRequested) = 0;
    virtual void stop() = 0;
    virtual void showCompact() = 0;
    virtual void showPanel(QSize size) = 0;
    virtual void showFloating(QSize size) = 0;
    virtual void hide() = 0;
    // Ends the application with exit code 0.
    virtual void quit() = 0;
};

// Over the native window service and the bottom-right docking. Without a current window every
// operation leaves the window alone.
class DesktopAssistantWindow final : public AssistantWindow
{
public:
    // beforeQuit runs first on quit (the tray icon goes, else a ghost icon stays on Windows); exit
    // ends the event loop (QCoreApplication::exit unless a test gives one).
    DesktopAssistantWindow(std::shared_ptr<NativeWindowService> windows, std::function<void()> beforeQuit = {},
        std::function<void(int)> exit = {});
    ~DesktopAssistantWindow() override;

    void start(std::function<void()> onBlur, std::function<void()> onCloseRequested) override;
    void stop() override;
    void showCompact() override;
    void showPanel(QSize size) override;
    void showFloating(QSize size) override;
    void hide() override;
    void quit() override;

    bool listening() const { return m_listening != nullptr; }

private:
    class Listener;
    std::shared_ptr<NativeWindowService> m_windows;
    std::function<void()> m_beforeQuit;
    std::function<void(int)> m_exit;
    std::unique_ptr<Listener> m_listening;
    NativeWindow *m_listenedTo = nullptr;
};

// Kept for the run; stops listening when released.
extern const Provider<std::shared_ptr<AssistantWindow>> assistantWindowProvider;

// On Wayland the client cannot place its own window, so unless the user chose a platform it runs
// through XWayland. Call before the application object is made.
void preferX11OnWayland();

} // namespace kivo
