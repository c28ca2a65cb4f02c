#pragma once

#include <exception>
#include <optional>
#include <utility>

namespace kivo {

// A change that reached the service. The change counts as done even when the reload after it
// failed: that failure travels here beside the success instead of being thrown, so the caller
// closes its form, shows the failure and sends nothing twice.
template<typename T = void>
struct ChangeOutcome
{
    T value; // what the change yielded (a temporary password is always kept)
    std::exception_ptr reloadFailure; // the reload's failure, or null when the list was reloaded

    bool reloaded() const { return reloadFailure == nullptr; }
};

template<>
struct ChangeOutcome<void>
{
    std::exception_ptr reloadFailure;

    bool reloaded() const { return reloadFailure == nullptr; }
};

} // namespace kivo
