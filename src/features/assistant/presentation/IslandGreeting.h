#pragma once

#include <QDateTime>
#include <QRectF>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

namespace kivo {

// The island look's greeting: a pill at the bottom right grows into a card with the mascot and the
// time-of-day greeting, stays, then shrinks away and calls onDone once (never after the view is
// gone). A tap on the island before the collapse jumps to it.
class IslandGreeting : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize cardSize { 396, 96 };

    IslandGreeting(QString name, QDateTime now, std::function<void()> onDone, QWidget *parent = nullptr);
    ~IslandGreeting() override;

    // What is on screen now (tests, the gallery).
    QString greetingLine() const;
    QRectF islandRect() const;
    double timelineValue() const;
    std::chrono::milliseconds duration() const;
    double islandOpacity() const;
    double contentOpacity() const;
    double glowOpacity() const;
    // The content is shown as it is (no picture, no frame ticking).
    bool isAtRest() const;
    // Frames the island painted so far.
    int paintCount() const;

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
    void frame();
};

} // namespace kivo
