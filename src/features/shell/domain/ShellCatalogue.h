#pragma once

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace kivo {

class Account;

// An item's availability to first-release accounts. On this client only `everywhere` admits an item
// for such an account.
enum class FirstRelease { excluded, phoneOnly, everywhere };

// One destination of the shell. There are exactly the catalogue's constants, compared by identity.
class ShellItem
{
public:
    QString id;
    QString label;
    std::optional<QString> pendingIn;
    std::optional<QString> permission;
    FirstRelease release = FirstRelease::everywhere;

    bool visibleTo(const Account &account) const;

    ShellItem(const ShellItem &) = delete;
    ShellItem &operator=(const ShellItem &) = delete;

private:
    friend struct ShellCatalogueBuilder;
    ShellItem(QString id, QString label, std::optional<QString> pendingIn, std::optional<QString> permission,
              FirstRelease release);
    bool inRelease(const Account &account) const;
};

// The nine sections, in the order every list of sections and every search for an item follows.
enum class ShellSection { home, chat, tasks, calendar, business, team, more, platform, settings };

inline constexpr std::array<ShellSection, 9> allShellSections { ShellSection::home, ShellSection::chat,
    ShellSection::tasks, ShellSection::calendar, ShellSection::business, ShellSection::team,
    ShellSection::more, ShellSection::platform, ShellSection::settings };

// The name the account's "sections" list uses ("home", "chat", ...).
QString sectionName(ShellSection section);
QString sectionLabel(ShellSection section);
// A Material icon name.
QString sectionIcon(ShellSection section);

// Every item of the section, in its order, before any visibility rule.
const std::vector<const ShellItem *> &sectionItems(ShellSection section);
// A fresh list of the section's items the account may see; may be empty.
std::vector<const ShellItem *> itemsFor(ShellSection section, const Account &account);
// Listed in the account's sections and holding at least one visible item.
bool sectionVisibleTo(ShellSection section, const Account &account);
// The visible sections, in order.
std::vector<ShellSection> visibleSections(const Account &account);

// The item constant with this id; nothing for an id the catalogue does not have.
const ShellItem *shellItem(QStringView id);
// The item constant of a known id (a programming error otherwise).
const ShellItem &requireShellItem(QStringView id);
// The section whose list holds the item (each constant belongs to exactly one).
ShellSection sectionOf(const ShellItem &item);

// Where a surface finds an item: the first visible section, in order, that holds a visible item with
// this id. The home pages, the assistant and the notice layer all go through this one lookup.
struct ShellLocation
{
    ShellSection section;
    const ShellItem *item;
};
std::optional<ShellLocation> locateVisibleItem(const Account &account, QStringView id);

} // namespace kivo
