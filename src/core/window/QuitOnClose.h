#pragma once

#include "core/platform/NativeWindow.h"
#include "core/state/ProviderContainer.h"

#include <functional>
#include <memory>

namespace kivo {

// The client's one end: it exits with code 0 once its window has closed for good, whichever view
// closed it. While closing is prevented a user's close only tells the window's listeners, so
// nothing ends; hiding the window never ends the client. Qt's own rule is not used: it does not
// count a tool window, which every floating layout is.
class QuitOnClose final : public WindowListener
{
public:
    explicit QuitOnClose(std::shared_ptr<NativeWindowService> windows, std::function<void(int)> exit = {});
    ~QuitOnClose() override;
    QuitOnClose(const QuitOnClose &) = delete;
    QuitOnClose &operator=(const QuitOnClose &) = delete;

    // Listens to the current window from now on; without one, nothing.
    void attach();
    void onWindowClosed() override;

private:
    std::shared_ptr<NativeWindowService> m_windows;
    std::function<void(int)> m_exit;
    NativeWindow *m_attached = nullptr;
};

// Kept for the run; ends the event loop with QCoreApplication::exit.
extern const Provider<std::shared_ptr<QuitOnClose>> quitOnCloseProvider;

} // namespace kivo
