#pragma once

#include "core/platform/NativeWindow.h"

#include <QObject>
#include <QWindow>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

namespace kivo {

// NativeWindow over one top-level QWidget. Frame, stacking and taskbar presence are window flags;
// changing them re-creates the native window, which is then put where it belongs and shown again
// if it was visible. Within a flag batch all of it happens once, at its end. The widget must carry WA_TranslucentBackground from the start, so that a fully
// transparent background colour shows through.
class QtNativeWindow final : public QObject, public NativeWindow
{
public:
    explicit QtNativeWindow(QWidget *window);
    ~QtNativeWindow() override;

    QWidget *widget() const { return m_window; }

    void beginFlagBatch() override;
    void endFlagBatch() override;
    void setFrameless(bool frameless) override;
    void setShadow(bool shadow) override;
    void setAlwaysOnTop(bool onTop) override;
    void setShownInTaskbar(bool shown) override;
    void setBackgroundColor(const QColor &color) override;
    void setBounds(const QRect &bounds) override;
    void setSize(const QSize &size) override;
    void center() override;
    void show() override;
    void showInactive() override;
    void focus() override;
    void hide() override;
    void startDragging() override;
    void setUserResizable(std::optional<QSize> minimum) override;
    void minimize() override;
    void toggleMaximized() override;
    void requestClose() override;
    void close() override;
    QRect bounds() const override;
    bool isVisible() const override;
    void setPreventClose(bool prevent) override;
    void addListener(WindowListener *listener) override;
    void removeListener(WindowListener *listener) override;

    // The property that marks the application's one window.
    static const char *const mainWindowProperty;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyFlags();
    void syncActivation();
    QRect geometry() const;
    void leaveMaximized();
    // The grip: events of the native window, before its widgets see them.
    void watchHandle();
    bool gripEvent(QEvent *event);
    Qt::Edges gripEdges(QPointF pos) const;
    void showGripCursor(Qt::Edges edges);

    int m_batch = 0;
    std::optional<QRect> m_pending;
    QPointer<QWidget> m_window;
    bool m_frameless = false;
    bool m_shadow = true;
    bool m_onTop = false;
    bool m_inTaskbar = true;
    bool m_preventClose = false;
    bool m_closing = false;
    std::vector<WindowListener *> m_listeners;
    std::optional<QSize> m_resizeMinimum;
    bool m_minimumSet = false;
    QPointer<QWindow> m_handle;
    // A resize this layer follows itself, where the window system refused to run one.
    struct GripDrag
    {
        Qt::Edges edges;
        QPointF pressedAt; // global
        QRect start;
    };
    std::optional<GripDrag> m_drag;
    // The window system runs a resize: its closing release is not a widget's.
    bool m_systemResize = false;
    std::optional<Qt::CursorShape> m_gripCursor;
};

// Hands out the QtNativeWindow of the widget marked with QtNativeWindow::mainWindowProperty.
class QtNativeWindowService final : public NativeWindowService
{
public:
    NativeWindow *currentWindow() override;
    std::vector<DisplayInfo> displays() const override;
    std::optional<DisplayInfo> primaryDisplay() const override;

    // Marks widget as the application's window.
    static void markMainWindow(QWidget *widget);

private:
    std::unique_ptr<QtNativeWindow> m_window;
};

} // namespace kivo
