#pragma once

#include "core/platform/LaunchService.h"

#include <optional>

namespace kivo {

// Windows: the value "KivoBot" under the user's Run key, the quoted program path and
// "--background". Elsewhere: the autostart entry "KivoBot.desktop" in $XDG_CONFIG_HOME/autostart
// (default ~/.config/autostart). Nothing is kept: the entry is looked at anew on every access. An
// entry that is no regular file, or larger than 64 KB, reads as off.
class DesktopLaunchService final : public LaunchService
{
public:
    // executable: the program the entry starts; by default the running one, resolved.
    explicit DesktopLaunchService(QString executable = {});

    bool isEnabled() override;
    bool setEnabled(bool enabled) override;

    bool isSupported() const;
    // Where the entry lives, or nothing where start at login is not supported.
    std::optional<QString> entryPath() const;
    // The autostart file for a program.
    static QByteArray desktopEntry(const QString &executable);
    // The Run value for a program.
    static QString runValue(const QString &executable);

private:
    QString program() const;
    QString m_executable;
};

} // namespace kivo
