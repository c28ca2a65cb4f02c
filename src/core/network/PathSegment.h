#pragma once

#include <QString>

namespace kivo {

// An id made into one percent-encoded path segment: "/", "?", "#", "%", blanks and non-ASCII are
// escaped. "", "." and ".." are refused with ApiFailure "invalid_data" before anything is sent.
QString pathSegment(const QString &id);
QString pathSegment(qint64 id);

} // namespace kivo
