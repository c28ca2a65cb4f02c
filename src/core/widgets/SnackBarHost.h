#pragma once

#include "core/async/Scheduler.h"
#include "core/widgets/SnackBar.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>

class QWidget;

namespace kivo {

struct SnackBarOptions
{
    // How long it stays; when not given, 4 seconds, or until acted on or dismissed when it has an action.
    std::optional<std::chrono::milliseconds> duration;
    QString actionLabel;
    std::function<void()> onAction;
};

// Short messages at the bottom of a window, one at a time: a new one waits until the one shown
// closes, unless the caller hides that one first (hideCurrent) to replace it.
class SnackBarHost : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultDuration { 4000 };

    // The host of the widget's window, created on first use.
    static SnackBarHost *of(QWidget *widget);

    void show(const QString &message, SnackBarOptions options = {});
    // Closes the snack bar shown now, if any; the next one waiting comes in.
    void hideCurrent();
    // Closes the one shown and drops those waiting.
    void clear();

    // The message shown now, or an empty string.
    QString currentMessage() const;
    int waitingCount() const { return int(m_queue.size()); }
    SnackBar *currentBar() const { return m_bar; }

signals:
    void shown(const QString &message);
    void hidden(const QString &message);

private:
    struct Item
    {
        QString message;
        SnackBarOptions options;
    };
    explicit SnackBarHost(QWidget *window);
    void showNext();
    void place();
    bool eventFilter(QObject *watched, QEvent *event) override;

    QWidget *m_window;
    std::deque<Item> m_queue;
    QPointer<SnackBar> m_bar;
    TimerHandle m_timer;
};

} // namespace kivo
