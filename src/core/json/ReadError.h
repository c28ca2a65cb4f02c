#pragma once

#include <QString>

#include <stdexcept>

namespace kivo {

// A record that could not be read: names the key path and what was wrong (for debugging, never shown).
class ReadError : public std::runtime_error
{
public:
    ReadError(const QString &path, const QString &problem);
    const QString &path() const { return m_path; }

private:
    QString m_path;
};

} // namespace kivo
