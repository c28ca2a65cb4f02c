#pragma once

#include "core/state/ProviderContainer.h"
#include "features/shell/domain/ShellCatalogue.h"

#include <optional>

namespace kivo {

// What the signed-in frame shows. A new value for every change: watchers hear every operation, also
// one that changes nothing.
struct ShellState
{
    ShellSection section = ShellSection::home;
    const ShellItem *item = nullptr;
    std::optional<ShellSection> openSection;
    bool overview = false;
};

// The shell's selection; `selectItem` is the one way any feature moves the shell to a screen.
class ShellController : public Notifier<ShellState>
{
public:
    explicit ShellController(Ref ref);

    static ShellState initialState();

    // The caller passes the section under which it found the item; nothing else is checked.
    void selectItem(ShellSection section, const ShellItem &item);
    void toggleSection(ShellSection section);
    void toggleOverview();
    void closePanel();

    // Whether a screen of item being built now may open the form the item opens on arrival: once
    // per selection, while the shells follow it. A screen built later for the same selection (the
    // other shell, when the window crosses the phone width) is no arrival.
    bool takeArrivalForm(const ShellItem &item);

private:
    ShellSection shownSection() const;

    // The item of the selection being handed to the watchers, until a screen takes its form.
    const ShellItem *m_arriving = nullptr;
};

// Auto-released: a new signed-in frame starts again at the home overview.
extern const NotifierProvider<ShellController> shellControllerProvider;

} // namespace kivo
