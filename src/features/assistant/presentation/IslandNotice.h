#pragma once

#include "features/assistant/domain/AssistantNotice.h"

#include <QRectF>
#include <QWidget>

#include <functional>
#include <memory>

namespace kivo {

// The island look's notice card. It calls exactly one of its callbacks, once, after its exit, and
// only while it is still shown: onDone when it leaves by itself, onClose ("Cerrar"), onOpen ("Ver")
// or onSnooze (shown only when given). Its buttons are named "islandNoticeOpen",
// "islandNoticeClose" and "islandNoticeSnooze".
class IslandNotice : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize cardSize { 404, 100 };

    IslandNotice(NoticePtr notice, std::function<void()> onDone, std::function<void()> onClose,
        std::function<void()> onOpen, std::function<void()> onSnooze, QWidget *parent = nullptr);
    ~IslandNotice() override;

    const NoticePtr &notice() const;

    // What is on screen now (tests, the gallery).
    QRectF islandRect() const;
    double timelineValue() const;
    double islandOpacity() const;
    double contentOpacity() const;
    double glowOpacity() const;
    bool entranceComplete() const;
    bool isLeaving() const;
    bool isPointerInside() const;
    bool stayTimerRunning() const;
    bool isAtRest() const;
    int paintCount() const;

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
    void frame();
    void fitMessage();
    void wait();
    void hover(bool inside);
    void leave(std::function<void()> callback);
};

} // namespace kivo
