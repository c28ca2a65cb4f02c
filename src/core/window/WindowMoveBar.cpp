#include "core/window/WindowMoveBar.h"

#include <QMouseEvent>
#include <QWidget>

namespace kivo {

WindowMoveBar::WindowMoveBar(QWidget *bar, std::shared_ptr<NativeWindowService> windows)
    : QObject(bar), m_bar(bar), m_windows(std::move(windows))
{
    // A child that takes its press (a button) keeps it; what the children leave reaches the bar.
    bar->installEventFilter(this);
}

void WindowMoveBar::withWindow(const std::function<void(NativeWindow &)> &action) const
{
    if (!m_windows)
        return;
    if (NativeWindow *window = m_windows->currentWindow())
        action(*window);
}

bool WindowMoveBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_bar)
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
        return false;
    if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
        return false;
    event->accept();
    if (type == QEvent::MouseButtonPress)
        withWindow([](NativeWindow &w) { w.startDragging(); });
    else
        withWindow([](NativeWindow &w) { w.toggleMaximized(); });
    return true;
}

} // namespace kivo
