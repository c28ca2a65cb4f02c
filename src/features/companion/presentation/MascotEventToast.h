#pragma once

#include "core/async/Scheduler.h"
#include "core/motion/TimedAnimation.h"
#include "features/companion/domain/MascotEvent.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

class QAbstractButton;

namespace kivo {

class ClampedText;
class MascotActor;

// The card of one notice: the mascot playing the event's face, the title with a close button, the
// text and, when given, a view and a snooze button. It fades and slides in (420 ms; drawn through a
// MotionEffect, from the picture it rendered last while nothing in it repaints), closes itself
// `duration` after it has fully come in unless the pointer rests on it (leaving it starts the full
// time again), and every way out first plays the entrance backwards (220 ms) and then calls its
// callback, once, only while the card is still shown. The card never removes itself: the owner does
// so in the callback.
class MascotEventToast : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        MascotEvent event;
        QString message;
        QString title;
        std::function<void()> onTimeout;
        QString actionLabel = QStringLiteral("Ver");
        std::function<void()> onView; // shows the view button when given
        std::function<void()> onClose;
        std::function<void()> onSnooze; // shows "Posponer 10 min" when given
        std::chrono::milliseconds duration { 8000 };
    };

    static constexpr int maxCardWidth = 356;

    explicit MascotEventToast(Options options, QWidget *parent = nullptr);
    ~MascotEventToast() override;

    MascotEvent event() const { return m_options.event; }
    // 0 gone, 1 fully in.
    double presence() const { return m_presence; }
    // How far right of its place the card is drawn now.
    double slideOffset() const;
    bool isLeaving() const { return m_leaving; }
    bool isHovered() const { return m_hovered; }
    bool hasPendingTimer() const { return m_timer.isActive(); }
    // The tint of the card's gradient in the current theme.
    QColor tint() const;

    QWidget *card() const { return m_card; }
    QAbstractButton *closeButton() const { return m_close; }
    QAbstractButton *viewButton() const { return m_view; }
    QAbstractButton *snoozeButton() const { return m_snooze; }
    ClampedText *titleText() const { return m_title; }
    ClampedText *messageText() const { return m_message; }
    MascotActor *actor() const { return m_actor; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void enter();
    void restartTimer();
    void leave(const std::function<void()> &callback);
    void onProgress(double t);
    void onFinished();
    void placeCard();
    int margin() const;

    Options m_options;
    QWidget *m_card;
    MascotActor *m_actor;
    ClampedText *m_title;
    ClampedText *m_message;
    QAbstractButton *m_close;
    QAbstractButton *m_view = nullptr;
    QAbstractButton *m_snooze = nullptr;

    TimedAnimation m_animation;
    TimerHandle m_timer;
    double m_presence = 0.0;
    double m_reverseFrom = 1.0;
    bool m_forward = true;
    bool m_started = false;
    bool m_entered = false;
    bool m_hovered = false;
    bool m_leaving = false;
    bool m_reduced = false;
    std::function<void()> m_exitCallback;
};

} // namespace kivo
