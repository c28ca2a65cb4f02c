/*
 * Finds by item id the providers a pull refreshes and wraps them in one awaitable action. A row
 * has to be installed before reloadFor is asked, since it answers nothing for an id without one.
 */
#include "features/shell/application/ShellReload.h"

namespace kivo {

void ShellReloads::install(const QString &itemId, ReloadRow row)
{
    table()[itemId] = std::move(row);
}

void ShellReloads::clear()
{
    table().clear();
}

ShellReloads::Table &ShellReloads::table()
{
    // Created on first use, so install does not depend on the order of static initialisation.
    static Table rows;
    return rows;
}

std::optional<std::vector<ReloadStep>> reloadSteps(const ShellItem &item, const Account &account)
{
    const auto it = ShellReloads::table().find(item.id);
    if (it == ShellReloads::table().end())
        return std::nullopt;
    return it->second(account);
}

std::optional<ReloadAction> reloadFor(ProviderContainer &container, const ShellItem &item, const Account &account)
{
    if (!ShellReloads::table().contains(item.id))
        return std::nullopt;
    ProviderContainer *c = &container;
    const ShellItem *shown = &item;
    // The container and the item are held by pointer and must outlive the action; the account is a
    // copy.
    return ReloadAction([c, shown, account]() -> QCoro::Task<> {
        const auto steps = reloadSteps(*shown, account).value_or(std::vector<ReloadStep> {});
        // Every refresh starts before the first wait, in the listed order.
        std::vector<QCoro::Task<>> running;
        running.reserve(steps.size());
        // A QCoro task runs up to its first suspension when called, so calling run already starts
        // the refresh.
        for (const ReloadStep &s : steps)
            running.push_back(s.run(*c));
        for (auto &t : running) {
            try {
                co_await std::move(t);
            } catch (...) {
                // The provider shows its own failure; a pull never fails.
            }
        }
    });
}

} // namespace kivo
