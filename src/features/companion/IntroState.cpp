/*
 * The starting flag is worked out once, from alreadySeen or the client kind; after that finish()
 * can only turn it from false to true.
 */
#include "features/companion/IntroState.h"

#include "features/session/application/ClientKind.h"

namespace kivo {

namespace {
bool initialFlag(Ref &ref, bool alreadySeen)
{
    // When alreadySeen is true, the client kind is not read.
    return alreadySeen || ref.read(clientKindProvider) == QLatin1String("desktop");
}
} // namespace

IntroState::IntroState(Ref ref, bool alreadySeen) : Notifier<bool>(ref, initialFlag(ref, alreadySeen)) { }

void IntroState::finish()
{
    if (!state())
        setState(true);
}

const NotifierProvider<IntroState> introDoneProvider(
    Keep::Kept, "introDoneProvider", [](Ref &ref) { return std::make_shared<IntroState>(ref); });

} // namespace kivo
