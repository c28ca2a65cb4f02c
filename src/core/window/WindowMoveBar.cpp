#include "core/window/WindowMoveBar.h"

#include <QApplication>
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
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton)
            return false;
        // The move starts once the pointer moves: a window manager that takes the pointer for a
        // move at the press keeps the second press of a double click from the window.
        m_pressedAt = e->globalPosition();
        e->accept();
        return true;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (!m_pressedAt || !(e->buttons() & Qt::LeftButton))
            return false;
        if ((e->globalPosition() - *m_pressedAt).manhattanLength() < QApplication::startDragDistance())
            return true;
        m_pressedAt.reset();
        withWindow([](NativeWindow &w) { w.startDragging(); });
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton || !m_pressedAt)
            return false;
        m_pressedAt.reset();
        return true;
    case QEvent::MouseButtonDblClick: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton)
            return false;
        m_pressedAt.reset();
        e->accept();
        withWindow([](NativeWindow &w) { w.toggleMaximized(); });
        return true;
    }
    default:
        return false;
    }
}

} // namespace kivo
