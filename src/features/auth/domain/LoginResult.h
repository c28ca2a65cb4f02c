#pragma once

#include <QString>

namespace kivo {

// The new bearer token of a sign-in or a space switch.
struct LoginResult
{
    QString token;
};

} // namespace kivo
