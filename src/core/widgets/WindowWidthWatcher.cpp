/*
 * Follows a widget's top-level window through event filters and calls back when that window is
 * resized or the widget is shown or given another parent.
 */
#include "core/widgets/WindowWidthWatcher.h"

#include <QEvent>
#include <QWidget>

namespace kivo {

WindowWidthWatcher::WindowWidthWatcher(QWidget *widget, std::function<void()> changed)
    : QObject(widget), m_widget(widget), m_changed(std::move(changed))
{
    widget->installEventFilter(this);
    rewatch();
}

int WindowWidthWatcher::windowWidth(const QWidget *widget)
{
    return widget->window()->width();
}

void WindowWidthWatcher::rewatch()
{
    QWidget *w = m_widget->window();
    if (w == m_window)
        return;
    // A widget that is its own window keeps the filter set in the constructor, since ParentChange
    // and Show arrive through it.
    if (m_window && m_window != m_widget)
        m_window->removeEventFilter(this);
    m_window = w;
    if (w != m_widget)
        w->installEventFilter(this);
}

bool WindowWidthWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_widget && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)) {
        // The new window is taken up before the callback, so its later resizes are heard too.
        rewatch();
        m_changed();
    } else if (watched == m_window && event->type() == QEvent::Resize) {
        m_changed();
    } else if (watched == m_widget && m_window == m_widget && event->type() == QEvent::Resize) {
        m_changed();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kivo
