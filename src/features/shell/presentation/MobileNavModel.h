#pragma once

#include "features/auth/domain/Account.h"
#include "features/shell/application/ShellController.h"
#include "features/shell/domain/ShellCatalogue.h"

#include <QString>

#include <optional>
#include <set>
#include <vector>

namespace kivo {

// What the phone shell's view does after a step of the model, in order.
struct MobileNavCommand
{
    enum class Kind {
        push, // open item as a page on tab
        pop, // take the top page off tab
        popToRoot, // take every page off tab
        setRoot, // tab's root shows item
        showTab, // tab comes to the front (built on its first showing)
        requestClose, // back on the root of the first tab: the window is asked to close
    };
    Kind kind;
    int tab = -1;
    const ShellItem *item = nullptr;

    bool operator==(const MobileNavCommand &) const = default;
};

// The phone shell without widgets: the quick tabs, each tab's root item, the shown tab, the tabs
// shown so far and each tab's stack of pages (item ids above its root). The tabs are computed once,
// so a change of rights while the shell lives does not move them.
class MobileNavModel
{
public:
    explicit MobileNavModel(const Account &account);

    // At most three sections: home, business and chat for a business account, otherwise home,
    // tasks, calendar, chat and platform, keeping the visible ones.
    static std::vector<ShellSection> quickSectionsFor(const Account &account);

    const std::vector<ShellSection> &quick() const { return m_quick; }
    int tabCount() const { return int(m_quick.size()) + 1; }
    int moreTab() const { return int(m_quick.size()); }
    int shownTab() const { return m_tab; }
    bool visited(int tab) const { return m_visited.contains(tab); }
    const ShellItem *rootItem(int tab) const;
    std::optional<ShellSection> tabSection(int tab) const;
    // The ids of the pages above the tab's root, bottom first.
    const std::vector<QString> &pages(int tab) const { return m_pages.at(std::size_t(tab)); }

    // A new shell state: an item of a quick section (or the home tab's root) becomes its tab's root
    // with no pages above; any other item opens as a page on the shown tab, once.
    std::vector<MobileNavCommand> navigate(const ShellState &state);
    // A tap on the bottom bar: the shown tab goes back to its root, another comes to the front.
    std::vector<MobileNavCommand> selectTab(int tab);
    // The system's back request: pop a page, else the first tab, else close.
    std::vector<MobileNavCommand> back();
    // A page went by the view's own back button.
    std::vector<MobileNavCommand> popPage();

private:
    std::vector<MobileNavCommand> showTab(int tab);

    std::vector<ShellSection> m_quick;
    std::vector<const ShellItem *> m_roots;
    std::vector<std::vector<QString>> m_pages;
    int m_tab = 0;
    std::set<int> m_visited { 0 };
};

} // namespace kivo
