#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <chrono>

namespace kivo {

class TimedAnimation;

// The desktop shell's entrance, a number from 0 to 1, handed down to the views inside the frame so
// each comes in at its own moment of it. The shell provides one around its body.
class DesktopEntrance : public QObject
{
    Q_OBJECT
public:
    explicit DesktopEntrance(QObject *parent = nullptr);

    double value() const;
    bool isRunning() const;
    // Stands at v without running.
    void setValue(double v);
    // Runs from 0 to 1 over the duration (already passed through the motion rule by the caller).
    void run(std::chrono::milliseconds duration);

    // Makes this the entrance of everything below the widget.
    void provideFor(QWidget *widget);
    // The nearest entrance above the widget; where there is none, one that always stands at 1.
    static DesktopEntrance *of(const QWidget *widget);

signals:
    void valueChanged(double value);

private:
    TimedAnimation *m_animation;
};

// Shows its child at its own part [begin, end] of the entrance: faded in with ease-out-cubic and
// moved by offset until in place. Without an entrance above it, the child stands in place. It lives
// on the child (no wrapper widget: a rail builds a dozen of them for its first frame). A child in
// place keeps its effect, drawn as it is, until the running entrance ends.
class EntranceStage : public QObject
{
    Q_OBJECT
public:
    EntranceStage(double begin, double end, QPointF offset, QWidget *child);

    QWidget *child() const { return m_child; }
    // The child's opacity and displacement at an entrance value.
    double opacityAt(double entrance) const;
    QPointF offsetAt(double entrance) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();
    void apply(double entrance);

    double m_begin;
    double m_end;
    QPointF m_offset;
    QWidget *m_child;
    QPointer<DesktopEntrance> m_source;
    QMetaObject::Connection m_connection;
};

} // namespace kivo
