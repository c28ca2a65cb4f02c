#pragma once

#include "features/companion/domain/MascotEvent.h"

#include <QString>

#include <memory>
#include <optional>

namespace kivo {

// One notice. Notices are held as shared pointers and compared by identity: two notices with equal
// texts are still two notices.
struct AssistantNotice
{
    MascotEvent event;
    QString message;
    std::optional<QString> title; // none: the event's default title
    std::optional<QString> serverId; // the service notification it announces

    QString shownTitle() const { return title ? *title : event.title(); }
};

using NoticePtr = std::shared_ptr<const AssistantNotice>;

inline NoticePtr makeNotice(MascotEvent event, QString message, std::optional<QString> title = std::nullopt,
    std::optional<QString> serverId = std::nullopt)
{
    return std::make_shared<const AssistantNotice>(
        AssistantNotice { event, std::move(message), std::move(title), std::move(serverId) });
}

} // namespace kivo
