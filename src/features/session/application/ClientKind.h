#pragma once

#include "core/state/ProviderContainer.h"

#include <QString>

namespace kivo {

// The client kind: "desktop" on this build; it selects the desktop routes, layouts and window.
extern const Provider<QString> clientKindProvider;
// Whether the command line held "--background"; start-up overrides it.
extern const Provider<bool> startedInBackgroundProvider;

// "KIVO para " followed by the operating system's name in lower case.
QString deviceName();

} // namespace kivo
