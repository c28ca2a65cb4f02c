#pragma once

#include "features/assistant/data/PreferencesStore.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kivo {

// The preferences in one JSON file: read strictly (any fault gives the defaults for all four),
// written compact in a fixed key order, atomically, so that a torn write never resets them. A save
// that could not be written leaves the file as it was and is what load gives for the rest of the run.
class FilePreferencesStore final : public PreferencesStore
{
public:
    explicit FilePreferencesStore(QString path) : m_path(std::move(path)) { }

    SoundPreferences load() override;
    void save(const SoundPreferences &preferences) override;

    const QString &path() const { return m_path; }

    // The file's contents for the preferences, and the preferences of some contents.
    static QByteArray encode(const SoundPreferences &preferences);
    static SoundPreferences decode(const QByteArray &bytes);

private:
    QString m_path;
    std::optional<SoundPreferences> m_unsaved;
};

} // namespace kivo
