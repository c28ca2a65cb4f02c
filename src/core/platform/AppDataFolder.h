#pragma once

#include <QDir>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace kivo {

// The folder "KivoBot" below the user's application-data folder: %APPDATA% where it is set, else
// $XDG_CONFIG_HOME, else ~/.config. Nothing when none of them is known; the settings stores then
// keep their values in memory. Header-only, so every settings store can use it without linking.
inline std::optional<QString> appDataFolder()
{
    QString base = qEnvironmentVariable("APPDATA");
    if (base.isEmpty())
        base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) {
        const QString home = qEnvironmentVariable("HOME");
        if (!home.isEmpty())
            base = home + QStringLiteral("/.config");
    }
    if (base.isEmpty())
        return std::nullopt;
    return QDir::cleanPath(base + QStringLiteral("/KivoBot"));
}

} // namespace kivo
