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

private:
    ShellSection shownSection() const;
};

// Auto-released: a new signed-in frame starts again at the home overview.
extern const NotifierProvider<ShellController> shellControllerProvider;

} // namespace kivo
