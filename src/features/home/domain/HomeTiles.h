#pragma once

#include <QString>

#include <vector>

namespace kivo {

class Account;

// A shortcut of the home: the shell item it opens, its own words and its icon.
struct HomeTile
{
    QString id;
    QString label;
    QString icon;

    bool operator==(const HomeTile &) const = default;
};

// The home's tiles for the kind of account; the first matching rule wins (first-release personal,
// first-release company, business, personal, owner, manager, employee, none).
const std::vector<HomeTile> &homeTilesFor(const Account &account);
// The line under the greeting; the first matching rule wins.
QString homeSubtitleFor(const Account &account);
// The first word of a display name: the text before the first blank, the whole name without one.
QString greetingNameOf(const QString &displayName);

} // namespace kivo
