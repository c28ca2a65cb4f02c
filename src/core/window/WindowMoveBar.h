#pragma once

#include "core/platform/NativeWindow.h"

#include <QObject>
#include <QPointF>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace kivo {

// Makes a bar stand in for the system's title bar of a frameless window: a left drag that starts on
// the bar, or on a part of it that leaves the press to it (a logo, not a button), lets the window
// system move the window with the pointer, and a left double click there maximises the window or
// gives it its size back. Every action asks for the current window first and does nothing without.
class WindowMoveBar : public QObject
{
public:
    // Owned by the bar.
    WindowMoveBar(QWidget *bar, std::shared_ptr<NativeWindowService> windows);

    // Runs action on the current window, when there is one (the bar's own buttons).
    void withWindow(const std::function<void(NativeWindow &)> &action) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_bar;
    std::shared_ptr<NativeWindowService> m_windows;
    // Where a left press that may become a drag went down, in global coordinates.
    std::optional<QPointF> m_pressedAt;
};

} // namespace kivo
