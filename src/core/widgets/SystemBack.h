#pragma once

class QWidget;

namespace kivo {

// A view with something of its own open (a thread pushed over its list) leaves that first on the
// system Back (the Back key, the mouse's back button), before the shell pops its own pages.
class SystemBackTaker
{
public:
    virtual ~SystemBackTaker() = default;
    // Leaves what is open and gives true, or gives false when there is nothing of its own to leave.
    virtual bool takeSystemBack() = 0;
};

// Offers the system Back to the shown takers inside area, innermost first; true once one took it.
bool offerSystemBack(QWidget *area);

} // namespace kivo
