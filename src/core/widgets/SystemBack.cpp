#include "core/widgets/SystemBack.h"

#include <QWidget>

namespace kivo {

bool offerSystemBack(QWidget *area)
{
    if (!area)
        return false;
    // Parents come before their children in the list: the last shown taker is the innermost.
    const QList<QWidget *> all = area->findChildren<QWidget *>();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        auto *taker = dynamic_cast<SystemBackTaker *>(*it);
        if (taker && (*it)->isVisible() && taker->takeSystemBack())
            return true;
    }
    return false;
}

} // namespace kivo
