/*
 * Holds the welcome flag, which starts false unless the constructor is told otherwise; finish()
 * can only lower it.
 */
#include "features/shell/application/MobileWelcomeState.h"

namespace kivo {

MobileWelcomeState::MobileWelcomeState(Ref ref, bool pending) : Notifier<bool>(std::move(ref), pending) { }

void MobileWelcomeState::finish()
{
    // A repeated call leaves the state untouched.
    if (state())
        setState(false);
}

const NotifierProvider<MobileWelcomeState> mobileWelcomeProvider(
    Keep::Kept, "mobileWelcomeProvider", [](Ref &ref) { return std::make_shared<MobileWelcomeState>(ref); });

} // namespace kivo
