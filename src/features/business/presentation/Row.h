#pragma once

#include <QString>

#include <functional>

namespace kivo::ledger {

// One row of a ledger list: a card with the title, the subtitle (in the warning colour when warn is
// set), and at the right the amount and a bin button. Tapping the card runs onTap when there is
// one; the bin runs onRemove at once, with no confirmation. While busy (its remove is on its way)
// the bin is disabled, so nothing is sent twice.
struct Row
{
    QString title; // service text
    QString subtitle;
    QString amount;
    QString removeTooltip;
    std::function<void()> onRemove;
    std::function<void()> onTap;
    bool warn = false;
    bool busy = false;
};

} // namespace kivo::ledger
