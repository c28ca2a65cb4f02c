/*
 * Maps a notice's event to an assistant tab and to shell item ids in order of preference, and
 * finds the first of such ids that an account can see.
 */
#include "features/assistant/presentation/NoticeTargets.h"

#include <array>

namespace kivo {

AssistantTab tabFor(MascotEvent event)
{
    switch (event) {
    case MascotEvent::task:
    case MascotEvent::warning:
    case MascotEvent::success:
        return AssistantTab::tasks;
    case MascotEvent::meeting:
        return AssistantTab::meetings;
    case MascotEvent::message:
        return AssistantTab::messages;
    // A reminder has no tab of its own and shares the fallback below.
    case MascotEvent::reminder:
        break;
    }
    return AssistantTab::notifications;
}

const QStringList &noticeTargetIds(MascotEvent event)
{
    // Built once on the first call, so the returned reference stays valid afterwards. An event
    // without an entry here would give an empty list, which shellTarget() answers with nullopt.
    static const std::array<QStringList, MascotEvent::count> targets = [] {
        std::array<QStringList, MascotEvent::count> t;
        t[MascotEvent::task] = { QStringLiteral("tasks.mine"), QStringLiteral("tasks.pending"), QStringLiteral("tasks.all") };
        t[MascotEvent::warning] = { QStringLiteral("tasks.mine"), QStringLiteral("tasks.priority"), QStringLiteral("tasks.all") };
        t[MascotEvent::success] = { QStringLiteral("tasks.done"), QStringLiteral("tasks.all") };
        t[MascotEvent::meeting] = { QStringLiteral("meetings.next"), QStringLiteral("meetings.calendar") };
        t[MascotEvent::message] = { QStringLiteral("messages.inbox") };
        t[MascotEvent::reminder] = { QStringLiteral("personal.reminders"), QStringLiteral("meetings.next") };
        return t;
    }();
    // The event's value is the index, unchecked, so it must be below MascotEvent::count.
    return targets[static_cast<std::size_t>(MascotEvent::Value(event))];
}

// If tasks.mine is hidden from the account but tasks.pending is visible, the latter is returned.
std::optional<ShellLocation> shellTarget(const Account &account, const QStringList &ids)
{
    for (const QString &id : ids) {
        if (auto found = locateVisibleItem(account, id))
            return found;
    }
    return std::nullopt;
}

} // namespace kivo
