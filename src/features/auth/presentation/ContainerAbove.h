#pragma once

#include "core/state/ProviderContainer.h"

#include <stdexcept>

namespace kivo {

// The provider container attached to widget or one of its ancestors; route views are built under
// the root view, which always has one.
inline ProviderContainer &containerAbove(const QObject *widget)
{
    if (ProviderContainer *c = ProviderContainer::of(widget))
        return *c;
    throw std::logic_error("no provider container above this view");
}

} // namespace kivo
