#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace kivo {

// Calls back whenever the width of a widget's window changes, also after the widget moves to
// another window. Layout shapes that depend on the window's width (dialogs, header buttons) use it.
class WindowWidthWatcher : public QObject
{
public:
    WindowWidthWatcher(QWidget *widget, std::function<void()> changed);

    // The logical width of the widget's window.
    static int windowWidth(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rewatch();
    QWidget *m_widget;
    QPointer<QWidget> m_window;
    std::function<void()> m_changed;
};

} // namespace kivo
