#pragma once

#include "features/auth/domain/Account.h"
#include "features/shell/application/ShellController.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace kivo {

class IconButton;
class NavRailItem;
class ProviderContainer;

// One slot of the rail: it goes straight to its item, or opens its section when it has none.
struct RailEntry
{
    QString key;
    ShellSection section;
    QString label;
    QString icon;
    const ShellItem *item = nullptr;
};

// What the rail asks the shell to do.
struct RailActions
{
    std::function<void(ShellSection, const ShellItem &)> select;
    std::function<void(ShellSection)> open;
    std::function<void()> toggleOverview;
};

// The desktop shell's left column: the account's entries, "Más", the settings button and the
// profile menu. Its rows are built once and follow the shell state in place.
class NavRail : public QWidget
{
    Q_OBJECT
public:
    static constexpr int railWidth = 220;

    NavRail(ProviderContainer &container, const Account &account, RailActions actions, QWidget *parent = nullptr);

    // The entries of an account, in rail order.
    static std::vector<RailEntry> entriesFor(const Account &account);
    // Whether an entry is highlighted for the shown section and item.
    static bool isSelected(const RailEntry &entry, const std::vector<RailEntry> &entries, ShellSection shown,
        const ShellItem &item);

    void follow(const ShellState &state, std::optional<qint64> tasksBadge, std::optional<qint64> unreadBadge);

    const std::vector<RailEntry> &entries() const { return m_entries; }
    NavRailItem *row(const QString &key) const;
    NavRailItem *overviewRow() const { return m_overview; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<RailEntry> m_entries;
    std::vector<NavRailItem *> m_rows;
    NavRailItem *m_overview = nullptr;
    IconButton *m_settings = nullptr;
    RailActions m_actions;
};

} // namespace kivo
