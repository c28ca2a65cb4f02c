#pragma once

#include "core/state/ProviderContainer.h"

namespace kivo {

// Whether the phone welcome is still to be shown. Only the phone build's start-up raises it.
class MobileWelcomeState : public Notifier<bool>
{
public:
    explicit MobileWelcomeState(Ref ref, bool pending = false);
    // Once done it stays done until the application starts again.
    void finish();
};

// Kept for the whole run, so signing in again does not greet a second time.
extern const NotifierProvider<MobileWelcomeState> mobileWelcomeProvider;

} // namespace kivo
