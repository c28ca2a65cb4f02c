#pragma once

#include "core/state/ProviderContainer.h"

#include <QString>

#include <memory>

namespace kivo {

// The start-at-login entry. Where start at login is not supported it reads as off and cannot be
// switched on.
class LaunchService
{
public:
    virtual ~LaunchService() = default;
    virtual bool isEnabled() = 0;
    // False when the entry could not be written or removed (a full disk, a folder in its place);
    // where start at login is not supported there is nothing to change, and it is true.
    virtual bool setEnabled(bool enabled) = 0;
};

// Kept for the run.
extern const Provider<std::shared_ptr<LaunchService>> launchServiceProvider;

// The menus' label of the start-at-login switch: "Iniciar con Windows" on Windows, "Iniciar con el
// sistema" elsewhere.
QString launchAtLoginLabel();

} // namespace kivo
