#pragma once

#include "core/state/ProviderContainer.h"
#include "features/auth/domain/Account.h"
#include "features/shell/domain/ShellCatalogue.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace kivo {

// One provider a pull reloads: its name (with the argument of a family member) and the refresh,
// which completes once the provider has settled again.
struct ReloadStep
{
    QString name;
    std::function<QCoro::Task<>(ProviderContainer &)> run;
};

// The providers a pull on the item reloads, in order, as the account stands now; nothing when the
// item has no data to reload (no pull to refresh then).
std::optional<std::vector<ReloadStep>> reloadSteps(const ShellItem &item, const Account &account);

using ReloadAction = std::function<QCoro::Task<>()>;
// The pull-to-refresh action of an item, or nothing. Each run builds the list anew, starts every
// refresh in order and completes when all have settled; a failed load is the screen's to show, so
// the action itself always completes normally.
std::optional<ReloadAction> reloadFor(ProviderContainer &container, const ShellItem &item, const Account &account);

// The documents list belongs to its own feature: start-up hands in its refresh. Until then the
// "documents.all" row is there but reloads nothing.
void setDocumentsReload(std::function<QCoro::Task<>(ProviderContainer &)> reload);

} // namespace kivo
