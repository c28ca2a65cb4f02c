/*
 * Turns a theme mode into a word and back, and keeps that word in a small text file. Both
 * directions rest on themeModeName, so load recognises exactly what save writes.
 */
#include "core/theme/ThemeModeStore.h"

#include "core/platform/UserFile.h"

namespace kivo {

QString themeModeName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::system:
        return QStringLiteral("system");
    case ThemeMode::light:
        return QStringLiteral("light");
    case ThemeMode::dark:
        return QStringLiteral("dark");
    }
    return QStringLiteral("light");
}

std::optional<ThemeMode> themeModeFromName(const QString &name)
{
    // Matching is case-sensitive: "Dark" gives nullopt, which load turns into light. A new mode
    // must join this list too, or its stored name would load as light.
    for (ThemeMode m : { ThemeMode::system, ThemeMode::light, ThemeMode::dark })
        if (themeModeName(m) == name)
            return m;
    return std::nullopt;
}

FileThemeModeStore::FileThemeModeStore(QString folder) : m_folder(std::move(folder)) { }

QString FileThemeModeStore::filePath() const
{
    return m_folder + QStringLiteral("/appearance.txt");
}

ThemeMode FileThemeModeStore::load()
{
    const std::optional<QByteArray> bytes = UserFile::read(filePath(), UserFile::settingsLimit);
    if (!bytes)
        return ThemeMode::light;
    return themeModeFromName(QString::fromUtf8(*bytes).trimmed()).value_or(ThemeMode::light);
}

void FileThemeModeStore::save(ThemeMode mode)
{
    (void)UserFile::write(filePath(), themeModeName(mode).toUtf8());
}

} // namespace kivo
