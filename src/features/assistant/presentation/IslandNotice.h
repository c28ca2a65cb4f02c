#pragma once

#include "features/assistant/domain/AssistantNotice.h"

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
    IslandNotice(NoticePtr notice, std::function<void()> onDone, std::function<void()> onClose,
        std::function<void()> onOpen, std::function<void()> onSnooze, QWidget *parent = nullptr);
    ~IslandNotice() override;

    const NoticePtr &notice() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kivo
