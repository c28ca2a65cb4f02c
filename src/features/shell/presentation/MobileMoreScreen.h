#pragma once

#include "core/kit/ContainerLink.h"
#include "features/auth/domain/Account.h"
#include "features/shell/domain/ShellCatalogue.h"

#include <QScrollArea>

#include <vector>

namespace kivo {

// The phone's "Más" page: every visible section without a quick tab, and the home items after
// the home tab's root, as cards of rows. A row selects its item through the shell controller.
class MobileMoreScreen : public QScrollArea
{
    Q_OBJECT
public:
    MobileMoreScreen(ProviderContainer &container, Account account, std::vector<ShellSection> quick,
        QWidget *parent = nullptr);

    // What the page lists for a section: nothing for a quick one, home without its first item.
    static std::vector<const ShellItem *> itemsOf(
        ShellSection section, const Account &account, const std::vector<ShellSection> &quick);
    // The listed sections with their items, in order.
    struct Group
    {
        ShellSection section;
        std::vector<const ShellItem *> items;
    };
    static std::vector<Group> groupsFor(const Account &account, const std::vector<ShellSection> &quick);

private:
    ContainerLink m_link;
};

} // namespace kivo
