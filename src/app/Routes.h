#pragma once

#include "core/kit/RouteTable.h"

#include <QString>

namespace kivo {

// The window's routes by name; every location the router gives is one of them.
namespace routes {
inline const QString splash = QStringLiteral("/");
inline const QString login = QStringLiteral("/login");
inline const QString validating = QStringLiteral("/validating");
inline const QString changePassword = QStringLiteral("/change-password");
inline const QString home = QStringLiteral("/home");
inline const QString assistant = QStringLiteral("/assistant");
} // namespace routes

// Every route with its view; an unknown location shows the splash screen.
const RouteTable &appRoutes();

} // namespace kivo
