#pragma once

#include "core/kit/ContainerLink.h"
#include "features/assistant/domain/AssistantNotice.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace kivo {

// A notice as a mascot toast, staying 8 s: "Ver" (only with onOpen) closes the notice and then
// opens; the close closes it, the snooze (service notices only) snoozes it, the time-out finishes it.
// Each notice gets a toast of its own: its owner makes a new one for a new notice and keeps this one
// for as long as the same notice is on screen. It never removes itself.
class NoticeToast : public QWidget
{
    Q_OBJECT
public:
    NoticeToast(ProviderContainer &container, NoticePtr notice, std::function<void()> onOpen,
        QWidget *parent = nullptr);
    ~NoticeToast() override;

    const NoticePtr &notice() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kivo
