#pragma once

#include "features/auth/domain/Account.h"
#include "features/auth/domain/ValidationStage.h"

#include <optional>
#include <variant>

namespace kivo {

// The stored token is being read at start.
struct AuthChecking
{
    bool operator==(const AuthChecking &) const = default;
};

// A token is being validated, or its validation stopped (message set) because the service could
// not be reached.
struct AuthValidating
{
    ValidationStage stage = ValidationStage::identifying;
    std::optional<Account> account;
    std::optional<QString> message;
    bool operator==(const AuthValidating &) const = default;
};

struct SignedIn
{
    Account account;
    bool operator==(const SignedIn &) const = default;
};

struct SignedOut
{
    bool operator==(const SignedOut &) const = default;
};

// The session state.
using AuthState = std::variant<AuthChecking, AuthValidating, SignedIn, SignedOut>;

// The signed-in account, or nullptr.
inline const Account *signedInAccount(const AuthState &state)
{
    const auto *s = std::get_if<SignedIn>(&state);
    return s ? &s->account : nullptr;
}

} // namespace kivo
