#pragma once

#include "features/auth/domain/Account.h"

class QAction;
class QMenu;
class QWidget;

namespace kivo {

class ProviderContainer;

// The menu entry that moves to the linked space, or offers to link one: added to menu, 48 high.
// context is the calling view (for the dialog and the snack bar). The action runs after the menu
// has closed.
QAction *spaceMenuItem(QWidget *context, ProviderContainer &container, const Account &account, QMenu *menu);

// The entry's label for an account.
QString spaceMenuLabel(const Account &account);

} // namespace kivo
