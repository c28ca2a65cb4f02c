#pragma once

#include <QString>

namespace kivo {

// A name the service proposes for a file, reduced to a bare name that stays in the folder the user
// picks: no folders, no characters Windows refuses, no hidden-file dot, no device name, at most 200
// characters with the extension kept; "documento" when nothing is left.
QString safeFileName(const QString &proposed);

} // namespace kivo
