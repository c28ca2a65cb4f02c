/*
 * Creates the one shared flag, initially lowered, that its readers all see.
 */
#include "features/auth/application/FreshSignIn.h"

namespace kivo {

const Provider<std::shared_ptr<FreshSignIn>> freshSignInProvider(
    Keep::Kept, "freshSignInProvider", [](Ref &) { return std::make_shared<FreshSignIn>(); });

} // namespace kivo
