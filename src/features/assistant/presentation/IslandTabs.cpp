/*
 * Decides which tabs an account gets, what they are called and which one opens first, in plain
 * functions that keep no state. islandTabsFor() fixes the order, and islandStartingTab() relies on
 * it when it falls back to the front of the list.
 */
#include "features/assistant/presentation/IslandTabs.h"

#include <algorithm>

namespace kivo {

QString islandTabLabel(IslandTab tab)
{
    switch (tab) {
    case IslandTab::chat:
        return QStringLiteral("Chat");
    case IslandTab::assistant:
        return QStringLiteral("Asistente");
    case IslandTab::calendar:
        return QStringLiteral("Calendario");
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new tab lacks a label.
    return {};
}

QString islandTabIcon(IslandTab tab)
{
    switch (tab) {
    case IslandTab::chat:
        return QStringLiteral("forum");
    case IslandTab::assistant:
        return QStringLiteral("auto_awesome");
    case IslandTab::calendar:
        return QStringLiteral("calendar_month");
    }
    return {};
}

std::vector<IslandTab> islandTabsFor(const Account &account)
{
    std::vector<IslandTab> tabs;
    if (account.can(QStringLiteral("work.assigned")))
        tabs.push_back(IslandTab::chat);
    if (account.sections.contains(QStringLiteral("chat")))
        tabs.push_back(IslandTab::assistant);
    if (account.sections.contains(QStringLiteral("calendar")))
        tabs.push_back(IslandTab::calendar);
    return tabs;
}

bool visibleInIslandChat(const Account &account, const Conversation &conversation)
{
    if (account.experience != QLatin1String("employee"))
        return true;
    return conversation.role == QLatin1String("owner") || conversation.role == QLatin1String("manager");
}

std::optional<IslandTab> islandStartingTab(AssistantTab last, const std::vector<IslandTab> &tabs)
{
    std::optional<IslandTab> mapped;
    switch (last) {
    case AssistantTab::messages:
        mapped = IslandTab::chat;
        break;
    case AssistantTab::meetings:
    case AssistantTab::notifications:
        mapped = IslandTab::calendar;
        break;
    // Tasks map to no island tab, so the first tab is taken, as when the mapped tab is not in the
    // list: meetings with chat and assistant opens chat.
    case AssistantTab::tasks:
        break;
    }
    if (mapped && std::find(tabs.begin(), tabs.end(), *mapped) != tabs.end())
        return mapped;
    if (tabs.empty())
        return std::nullopt;
    return tabs.front();
}

} // namespace kivo
