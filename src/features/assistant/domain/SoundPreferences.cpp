/*
 * Defines the shared defaults from the struct's own member initialisers.
 */
#include "features/assistant/domain/SoundPreferences.h"

namespace kivo {

const SoundPreferences SoundPreferences::defaults {};

} // namespace kivo
