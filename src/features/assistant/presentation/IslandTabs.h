#pragma once

#include "features/assistant/domain/AssistantState.h"
#include "features/auth/domain/Account.h"
#include "features/messages/domain/Conversation.h"

#include <QString>

#include <optional>
#include <vector>

namespace kivo {

// The island panel's tabs, in their order.
enum class IslandTab { chat, assistant, calendar };

QString islandTabLabel(IslandTab tab); // "Chat", "Asistente", "Calendario"
QString islandTabIcon(IslandTab tab); // a Material icon name

// The account's tabs: the chat with "work.assigned", the assistant with the section "chat", the
// calendar with the section "calendar".
std::vector<IslandTab> islandTabsFor(const Account &account);

// An employee sees in the island's chat only owners and managers; everyone else sees everybody.
bool visibleInIslandChat(const Account &account, const Conversation &conversation);

// The tab a panel opens on: the assistant's last tab where the account has its island tab, else
// the account's first tab; none without tabs.
std::optional<IslandTab> islandStartingTab(AssistantTab last, const std::vector<IslandTab> &tabs);

} // namespace kivo
