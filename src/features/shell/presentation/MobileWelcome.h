#pragma once

#include "core/async/Scheduler.h"

#include <QElapsedTimer>
#include <QPointF>
#include <QWidget>

#include <deque>
#include <functional>

namespace kivo {

class MascotActor;

// The phone's first-screen greeting over the shell: logo, mascot, "¡Buenos días, Ana!" and the
// question of the day. It ends after four seconds, on a tap, or on an upward swipe.
class MobileWelcome : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds duration { 4000 };

    MobileWelcome(QString name, std::function<void()> onDone, QWidget *parent = nullptr);

    const QString &name() const { return m_name; }
    MascotActor *mascot() const { return m_mascot; }
    // The vertical speed at the end of the last drag, px/s (negative is upwards); none without
    // enough movement to judge.
    static std::optional<double> velocityOf(const std::deque<std::pair<QPointF, qint64>> &samples);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void done();

    QString m_name;
    std::function<void()> m_onDone;
    MascotActor *m_mascot;
    TimerHandle m_timer;
    QPointF m_pressAt;
    bool m_pressed = false;
    bool m_dragging = false;
    // The last movements with their event times (ms).
    std::deque<std::pair<QPointF, qint64>> m_samples;
};

} // namespace kivo
