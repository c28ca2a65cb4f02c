#pragma once

#include "core/theme/ThemeMode.h"

#include <QString>

#include <optional>

namespace kivo {

// The stored theme mode. Loading never fails: anything unreadable is light.
class ThemeModeStore
{
public:
    virtual ~ThemeModeStore() = default;
    virtual ThemeMode load() = 0;
    virtual void save(ThemeMode mode) = 0;
};

// "appearance.txt" in the given folder: its whole content is "system", "light" or "dark".
// Reading trims white space; anything else, no regular file or one above 64 KB, is light. Writes
// are atomic: a failed one leaves the file as it was, and the mode chosen lasts for the run.
class FileThemeModeStore final : public ThemeModeStore
{
public:
    explicit FileThemeModeStore(QString folder);
    ThemeMode load() override;
    void save(ThemeMode mode) override;
    QString filePath() const;

private:
    QString m_folder;
};

// In memory, starting at light; for runs without an application-data folder.
class MemoryThemeModeStore final : public ThemeModeStore
{
public:
    ThemeMode load() override { return m_mode; }
    void save(ThemeMode mode) override { m_mode = mode; }

private:
    ThemeMode m_mode = ThemeMode::light;
};

QString themeModeName(ThemeMode mode);
std::optional<ThemeMode> themeModeFromName(const QString &name);

} // namespace kivo
