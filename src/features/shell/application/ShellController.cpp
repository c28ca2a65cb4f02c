/*
 * Keeps the shell's selection as one ShellState that each operation replaces whole, so an open
 * section and the overview are never on together. Selecting an item also marks it as arriving
 * while setState runs, and takeArrivalForm uses that mark up.
 */
#include "features/shell/application/ShellController.h"

#include <QScopeGuard>

namespace kivo {

ShellController::ShellController(Ref ref) : Notifier<ShellState>(std::move(ref), initialState()) { }

ShellState ShellController::initialState()
{
    return ShellState { ShellSection::home, &requireShellItem(u"home.overview"), std::nullopt, false };
}

void ShellController::selectItem(ShellSection section, const ShellItem &item)
{
    m_arriving = &item;
    // Drops the mark whether setState returns or throws, so a screen built later finds none.
    const auto arrived = qScopeGuard([this] { m_arriving = nullptr; });
    setState(ShellState { section, &item, std::nullopt, false });
}

bool ShellController::takeArrivalForm(const ShellItem &item)
{
    if (m_arriving != &item || state().item != &item)
        return false;
    m_arriving = nullptr;
    return true;
}

void ShellController::toggleSection(ShellSection section)
{
    const ShellState &now = state();
    // With tasks open, toggling tasks closes it, while toggling team swaps the panel; the item
    // stays either way.
    const bool closing = now.openSection == section;
    setState(ShellState { section, now.item, closing ? std::nullopt : std::optional(section), false });
}

void ShellController::toggleOverview()
{
    const ShellState &now = state();
    // toggleSection may have left section on a panel that was only looked into, so it is derived
    // from the item again.
    setState(ShellState { shownSection(), now.item, std::nullopt, !now.overview });
}

void ShellController::closePanel()
{
    setState(ShellState { shownSection(), state().item, std::nullopt, false });
}

ShellSection ShellController::shownSection() const
{
    return sectionOf(*state().item);
}

const NotifierProvider<ShellController> shellControllerProvider(
    Keep::AutoRelease, "shellControllerProvider", [](Ref &ref) { return std::make_shared<ShellController>(ref); });

} // namespace kivo
