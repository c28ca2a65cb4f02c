/*
 * Keeps the phone shell's tabs, roots and page stacks as plain data and answers a step with the
 * commands the view has to carry out in order. The state has already changed when they are
 * returned, so dropping one leaves the view out of step. m_quick, m_roots and m_pages share the
 * tab index, and m_pages has one entry more, for the last tab.
 */
#include "features/shell/presentation/MobileNavModel.h"

#include <algorithm>

namespace kivo {

using Kind = MobileNavCommand::Kind;

std::vector<ShellSection> MobileNavModel::quickSectionsFor(const Account &account)
{
    const std::vector<ShellSection> candidates = account.can(QStringLiteral("business.manage"))
        ? std::vector { ShellSection::home, ShellSection::business, ShellSection::chat }
        : std::vector { ShellSection::home, ShellSection::tasks, ShellSection::calendar, ShellSection::chat,
              ShellSection::platform };
    std::vector<ShellSection> quick;
    for (ShellSection s : candidates) {
        // With all five general candidates visible the result is home, tasks and calendar; if
        // tasks is hidden, chat moves up.
        if (quick.size() < 3 && sectionVisibleTo(s, account))
            quick.push_back(s);
    }
    return quick;
}

MobileNavModel::MobileNavModel(const Account &account) : m_quick(quickSectionsFor(account))
{
    // front() needs at least one item in a visible section.
    for (ShellSection s : m_quick)
        m_roots.push_back(itemsFor(s, account).front());
    m_pages.resize(m_quick.size() + 1);
}

const ShellItem *MobileNavModel::rootItem(int tab) const
{
    return tab >= 0 && tab < int(m_roots.size()) ? m_roots[std::size_t(tab)] : nullptr;
}

std::optional<ShellSection> MobileNavModel::tabSection(int tab) const
{
    if (tab >= 0 && tab < int(m_quick.size()))
        return m_quick[std::size_t(tab)];
    return std::nullopt;
}

std::vector<MobileNavCommand> MobileNavModel::showTab(int tab)
{
    m_tab = tab;
    m_visited.insert(tab);
    return { { Kind::showTab, tab } };
}

std::vector<MobileNavCommand> MobileNavModel::navigate(const ShellState &state)
{
    if (!state.item)
        return {};
    const auto found = std::find(m_quick.begin(), m_quick.end(), state.section);
    const int i = found == m_quick.end() ? -1 : int(found - m_quick.begin());
    // Home's root stays fixed, so another home item opens as a page; in other quick sections the
    // item replaces the root.
    if (i < 0 || (state.section == ShellSection::home && state.item != m_roots[std::size_t(i)])) {
        // A page on the shown tab, never a second copy of the one on top.
        auto &stack = m_pages[std::size_t(m_tab)];
        if (!stack.empty() && stack.back() == state.item->id)
            return {};
        stack.push_back(state.item->id);
        return { { Kind::push, m_tab, state.item } };
    }
    std::vector<MobileNavCommand> out;
    // With a page above tab 1, its new root gives popToRoot, setRoot and showTab, in that order;
    // with an empty stack the first is left out.
    if (visited(i) && !m_pages[std::size_t(i)].empty()) {
        m_pages[std::size_t(i)].clear();
        out.push_back({ Kind::popToRoot, i });
    }
    m_roots[std::size_t(i)] = state.item;
    out.push_back({ Kind::setRoot, i, state.item });
    for (const auto &c : showTab(i))
        out.push_back(c);
    return out;
}

std::vector<MobileNavCommand> MobileNavModel::selectTab(int tab)
{
    if (tab < 0 || tab >= tabCount())
        return {};
    if (tab == m_tab) {
        auto &stack = m_pages[std::size_t(tab)];
        if (stack.empty())
            return {};
        stack.clear();
        return { { Kind::popToRoot, tab } };
    }
    return showTab(tab);
}

std::vector<MobileNavCommand> MobileNavModel::popPage()
{
    auto &stack = m_pages[std::size_t(m_tab)];
    if (stack.empty())
        return {};
    stack.pop_back();
    return { { Kind::pop, m_tab } };
}

std::vector<MobileNavCommand> MobileNavModel::back()
{
    if (!m_pages[std::size_t(m_tab)].empty())
        return popPage();
    // Tab 0 keeps its own pages, so the next back may still pop one there before the close is
    // requested.
    if (m_tab != 0)
        return showTab(0);
    return { { Kind::requestClose } };
}

} // namespace kivo
