#include "core/window/QuitOnClose.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace kivo {

QuitOnClose::QuitOnClose(std::shared_ptr<NativeWindowService> windows, std::function<void(int)> exit)
    : m_windows(std::move(windows))
    , m_exit(exit ? std::move(exit) : [](int code) { QCoreApplication::exit(code); })
{ }

QuitOnClose::~QuitOnClose()
{
    // Only while the window listened to is still the current one: else it is gone already.
    if (m_attached && m_windows->currentWindow() == m_attached)
        m_attached->removeListener(this);
}

void QuitOnClose::attach()
{
    NativeWindow *window = m_windows->currentWindow();
    if (!window || window == m_attached)
        return;
    if (m_attached)
        m_attached->removeListener(this);
    m_attached = window;
    window->addListener(this);
}

void QuitOnClose::onWindowClosed()
{
    m_exit(0);
}

const Provider<std::shared_ptr<QuitOnClose>> quitOnCloseProvider(
    Keep::Kept, "quitOnCloseProvider", [](Ref &ref) {
        // This is the one rule; Qt's would end a framed window's client a second way.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        return std::make_shared<QuitOnClose>(ref.watch(nativeWindowServiceProvider));
    });

} // namespace kivo
