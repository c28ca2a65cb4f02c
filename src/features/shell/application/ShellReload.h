#pragma once

#include "core/state/ProviderContainer.h"
#include "core/state/RefreshAndWait.h"
#include "features/auth/domain/Account.h"
#include "features/shell/domain/ShellCatalogue.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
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

// The step that refreshes a provider and waits until it has settled.
template<typename P>
ReloadStep reloadStep(const P &provider)
{
    return { QString::fromLatin1(provider.name()),
        [&provider](ProviderContainer &c) { return refreshAndWait(c, provider); } };
}

// An item's row of the refresh map: the providers a pull reloads, in order, as the account stands.
using ReloadRow = std::function<std::vector<ReloadStep>(const Account &)>;

// The refresh map's rows by item id. The shell knows no feature's providers: the app installs the
// rows once at start-up (app/ItemReloads.cpp). An item without a row has no pull to refresh.
class ShellReloads
{
public:
    static void install(const QString &itemId, ReloadRow row);
    // Forgets every row (tests).
    static void clear();

    using Table = std::map<QString, ReloadRow, std::less<>>;
    static Table &table();
};

// The providers a pull on the item reloads, in order, as the account stands now; nothing when the
// item has no data to reload (no pull to refresh then).
std::optional<std::vector<ReloadStep>> reloadSteps(const ShellItem &item, const Account &account);

using ReloadAction = std::function<QCoro::Task<>()>;
// The pull-to-refresh action of an item, or nothing. Each run builds the list anew, starts every
// refresh in order and completes when all have settled; a failed load is the screen's to show, so
// the action itself always completes normally.
std::optional<ReloadAction> reloadFor(ProviderContainer &container, const ShellItem &item, const Account &account);

} // namespace kivo
