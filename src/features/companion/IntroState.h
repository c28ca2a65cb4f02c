#pragma once

#include "core/state/ProviderContainer.h"

namespace kivo {

// Whether the start-up intro counts as seen in this run: true from the start on the desktop and
// when started in the background; otherwise raised by finish() when the intro ends.
class IntroState : public Notifier<bool>
{
public:
    explicit IntroState(Ref ref, bool alreadySeen = false);
    // Raises the flag (once; later calls change nothing).
    void finish();
};

// Kept for the whole run; start-up replaces its factory with one that passes alreadySeen.
extern const NotifierProvider<IntroState> introDoneProvider;

} // namespace kivo
