#pragma once

#include "features/assistant/domain/AssistantState.h"
#include "features/auth/domain/Account.h"
#include "features/companion/domain/MascotEvent.h"
#include "features/shell/domain/ShellCatalogue.h"

#include <QStringList>

#include <optional>

namespace kivo {

// The panel tab that shows a notice of this kind.
AssistantTab tabFor(MascotEvent event);

// The shell items a notice of this kind leads to, tried first to last (empty: none).
const QStringList &noticeTargetIds(MascotEvent event);

// The first of the ids the account can see, each looked up in the sections' order.
std::optional<ShellLocation> shellTarget(const Account &account, const QStringList &ids);

} // namespace kivo
