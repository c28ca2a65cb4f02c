#pragma once

#include "core/async/Scheduler.h"
#include "core/motion/TimedAnimation.h"

#include <QWidget>

#include <functional>

namespace kivo {

// The start-up intro: a spark, the logo mark, and "KIVO BOT" spelled letter by letter while the
// mascot lands in the place of the O of "BOT". Calls onDone exactly once: when it completes, on a
// tap, or right after its first frame under reduced motion.
class MascotIntro : public QWidget
{
    Q_OBJECT
public:
    explicit MascotIntro(std::function<void()> onDone, QWidget *parent = nullptr);

    static constexpr std::chrono::milliseconds duration { 2700 };

    double progress() const { return m_timeline.value(); }
    bool isPlaying() const { return m_timeline.isRunning(); }
    bool isDone() const { return m_done; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void start();
    void finish();

    std::function<void()> m_onDone;
    TimedAnimation m_timeline;
    TimerHandle m_afterFrame;
    bool m_done = false;
    bool m_shown = false;
    bool m_finishAfterPaint = false;
};

} // namespace kivo
