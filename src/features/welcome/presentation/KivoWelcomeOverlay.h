#pragma once

#include "core/async/Scheduler.h"
#include "features/welcome/domain/WelcomeSummary.h"

#include <QColor>
#include <QDateTime>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <array>
#include <chrono>
#include <functional>
#include <optional>

namespace kivo {

struct AppPalette;
class KivoMascot;
class TimedAnimation;
class WelcomeCard;

// What a still part of the greeting is painted from: its two animated values, its colours, its box
// and the device pixel ratio.
struct SurfaceLook
{
    double first = 0;
    double second = 0;
    std::array<QRgb, 3> colours {};
    QRect box;
    qreal ratio = 1;
    bool operator==(const SurfaceLook &) const = default;
};

// A look painted twice in a row, kept as a picture of the widget's size until the look changes: a
// part that stands still while what is over or under it moves is blitted, one that changes with
// every frame is painted as it is.
class KeptSurface
{
public:
    // Whether `look` is kept (drawn into the picture now if it was the one painted last): blit
    // picture() then; otherwise paint it as it is.
    bool update(const SurfaceLook &look, QSize size, const std::function<void(QPainter &)> &draw);
    const QPixmap &picture() const { return m_picture; }
    bool isKept() const { return m_kept.has_value(); }

private:
    std::optional<SurfaceLook> m_last;
    std::optional<SurfaceLook> m_kept;
    QPixmap m_picture;
};

// Paints the glowing portal the mascot rises from: an oval opened by `open` with a pulsing glow.
class WelcomePortal : public QWidget
{
    Q_OBJECT
public:
    explicit WelcomePortal(QWidget *parent = nullptr);
    void set(double open, double glow);
    double openValue() const { return m_open; }
    double glowValue() const { return m_glow; }
    // The portal as painted in `box` (tests compare the kept picture with it).
    static void paint(QPainter &p, const QRectF &box, double open, double glow, const AppPalette &colors);
    bool isKept() const { return m_picture.isKept(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_open = 0;
    double m_glow = 0.55;
    KeptSurface m_picture;
};

// The welcome greeting: a portal opens, the mascot rises from it and the card comes in (1300 ms; one
// 200-ms fade under reduced motion). It leaves by itself 7 s after the entry ended, not while the
// pointer rests on it or it is pinned (leaving or unpinning counts the 7 s afresh), with a 460-ms
// exit, and then runs exactly one of its two actions, once. Every wait is on the scheduler. The host
// removes it; a new summary changes the lines in place. No leave event comes when the window moves
// away from under a resting pointer, so a move of the window or of the overlay, and the entry's end,
// check the real pointer position.
class KivoWelcomeOverlay : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds entryDuration { 1300 };
    static constexpr std::chrono::milliseconds reducedEntryDuration { 200 };
    static constexpr std::chrono::milliseconds exitDuration { 460 };
    static constexpr std::chrono::milliseconds stayDuration { 7000 };
    static constexpr int inset = 12;

    KivoWelcomeOverlay(QString name, QDateTime now, std::optional<WelcomeSummary> summary,
        std::function<void()> onViewActivities, std::function<void()> onDismiss, QWidget *parent = nullptr);
    ~KivoWelcomeOverlay() override;

    void setSummary(std::optional<WelcomeSummary> summary);

    WelcomeCard *card() const { return m_card; }
    KivoMascot *mascot() const { return m_mascot; }
    WelcomePortal *portal() const { return m_portal; }
    bool isPinned() const { return m_pinned; }
    bool isHovered() const { return m_hovered; }
    bool isLeaving() const { return m_leaving; }
    bool entryComplete() const { return m_entryComplete; }
    bool reducedMotion() const { return m_reducedMotion; }
    bool timerRunning() const { return m_timer.isActive(); }
    // Whether the card takes input now.
    bool acceptsInput() const;
    double entryValue() const;
    double exitValue() const;

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void start();
    void onEntryComplete();
    void restartTimer();
    void setHovered(bool hovered);
    // A hover the pointer no longer backs ends here.
    void checkPointer();
    bool pointerOver() const;
    void togglePin();
    void leave(std::function<void()> action);
    void apply();
    void place();
    QRectF cardRect() const;
    void paintSurface(QPainter &p, const AppPalette &colors) const;

    QString m_name;
    QDateTime m_now;
    std::function<void()> m_onViewActivities;
    std::function<void()> m_onDismiss;
    WelcomeCard *m_card;
    WelcomePortal *m_portal;
    KivoMascot *m_mascot;
    TimedAnimation *m_entry;
    TimedAnimation *m_exit;
    TimerHandle m_entryEnd;
    TimerHandle m_timer;
    TimerHandle m_exitEnd;
    QPointer<QWidget> m_watchedWindow;
    bool m_started = false;
    bool m_entryComplete = false;
    bool m_pinned = false;
    bool m_hovered = false;
    bool m_leaving = false;
    bool m_reducedMotion = false;
    double m_surface = 0;
    double m_fade = 0;
};

} // namespace kivo
