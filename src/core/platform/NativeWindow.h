#pragma once

#include "core/state/ProviderContainer.h"

#include <QColor>
#include <QRect>
#include <QSize>

#include <memory>
#include <optional>
#include <vector>

namespace kivo {

// A display as the toolkit knows it: physical size, device pixel ratio and work area (logical).
struct DisplayInfo
{
    QSize physicalSize;
    qreal devicePixelRatio = 1.0;
    QRect workArea;

    QSize logicalSize() const
    {
        return QSize(qRound(physicalSize.width() / devicePixelRatio),
            qRound(physicalSize.height() / devicePixelRatio));
    }
};

// Told of what happens to the window.
class WindowListener
{
public:
    virtual ~WindowListener() = default;
    // The user asked to close the window while closing is prevented.
    virtual void onWindowCloseRequested() { }
    virtual void onWindowFocusLost() { }
    // The window closed for good (a hide is not a close).
    virtual void onWindowClosed() { }
};

// The application's one native window. Calls are synchronous.
class NativeWindow
{
public:
    virtual ~NativeWindow() = default;

    // Between these two, the frame, shadow, stacking, taskbar and bounds setters only take note,
    // and the end applies them at once: a change of flags re-creates the native window, which then
    // maps once, already at its new bounds. Use FlagBatch rather than calling them directly.
    virtual void beginFlagBatch() { }
    virtual void endFlagBatch() { }

    virtual void setFrameless(bool frameless) = 0;
    virtual void setShadow(bool shadow) = 0;
    virtual void setAlwaysOnTop(bool onTop) = 0;
    virtual void setShownInTaskbar(bool shown) = 0;
    virtual void setBackgroundColor(const QColor &color) = 0;
    // Logical pixels, the client area.
    virtual void setBounds(const QRect &bounds) = 0;
    virtual void setSize(const QSize &size) = 0;
    // Centres the window in the work area of its display.
    virtual void center() = 0;
    virtual void show() = 0;
    virtual void showInactive() = 0;
    virtual void focus() = 0;
    virtual void hide() = 0;
    virtual void startDragging() = 0;
    // With a minimum, the user may resize the window by any edge or corner (a grip band inside each
    // edge, with the resize cursors), through the window system where it can, else by following the
    // pointer itself; without, the window keeps the size it is given.
    virtual void setUserResizable(std::optional<QSize> minimum) = 0;
    virtual void minimize() = 0;
    // Maximises the window, or gives a maximised one its size back. A size or bounds set afterwards
    // leave the maximised state first.
    virtual void toggleMaximized() = 0;
    // The close a user asks for (the title bar's "Cerrar"): while closing is prevented only the
    // listeners hear it, otherwise the window closes.
    virtual void requestClose() = 0;
    // Closes the window for good, also while closing is prevented.
    virtual void close() = 0;

    virtual QRect bounds() const = 0;
    virtual bool isVisible() const = 0;

    // While prevented, a close asked for by the user only tells the listeners.
    virtual void setPreventClose(bool prevent) = 0;
    virtual void addListener(WindowListener *listener) = 0;
    virtual void removeListener(WindowListener *listener) = 0;
};

// Batches a window's flag and bounds changes for its lifetime (see NativeWindow::beginFlagBatch).
class FlagBatch
{
public:
    explicit FlagBatch(NativeWindow &window) : m_window(window) { m_window.beginFlagBatch(); }
    ~FlagBatch() { m_window.endFlagBatch(); }
    FlagBatch(const FlagBatch &) = delete;
    FlagBatch &operator=(const FlagBatch &) = delete;

private:
    NativeWindow &m_window;
};

// The native window and display service.
class NativeWindowService
{
public:
    virtual ~NativeWindowService() = default;
    // The application's current window, or nullptr when there is none.
    virtual NativeWindow *currentWindow() = 0;
    // The displays in the toolkit's order.
    virtual std::vector<DisplayInfo> displays() const = 0;
    virtual std::optional<DisplayInfo> primaryDisplay() const = 0;
};

// The Qt service over the top-level widget marked as the application's window; kept for the run.
extern const Provider<std::shared_ptr<NativeWindowService>> nativeWindowServiceProvider;

} // namespace kivo
