#pragma once

namespace kivo {

// The visible stages of a token's validation, in order; ready is reached only off the desktop.
enum class ValidationStage { verifying, identifying, permissions, preparing, ready };

} // namespace kivo
