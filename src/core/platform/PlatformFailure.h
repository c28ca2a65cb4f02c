#pragma once

#include <QString>

#include <stdexcept>

namespace kivo {

// A failure of the computer's own services: a file dialog, reading a picked file, writing a chosen
// one. Screens show their fixed text for it, never its description.
class PlatformFailure : public std::runtime_error
{
public:
    explicit PlatformFailure(const QString &what) : std::runtime_error(what.toStdString()) { }
};

} // namespace kivo
