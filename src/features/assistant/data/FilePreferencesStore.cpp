/*
 * Keeps the sound preferences as a small JSON file, with encode and decode as the two directions.
 * load decodes what UserFile reads, and save writes what encode gives. A failed write parks the
 * value in m_unsaved, which load prefers to the file until a later write succeeds.
 */
#include "features/assistant/data/FilePreferencesStore.h"

#include "core/json/Json.h"
#include "core/platform/UserFile.h"

namespace kivo {

QByteArray FilePreferencesStore::encode(const SoundPreferences &p)
{
    Json silenced = Json::array();
    for (KivoSound s : p.silenced.members())
        silenced.push_back(name(s).toStdString());
    Json j = Json::object();
    j["sounds_enabled"] = p.soundsEnabled;
    j["muted"] = p.muted;
    j["silenced"] = silenced;
    j["launch_offered"] = p.launchOffered;
    return encodeJson(j);
}

SoundPreferences FilePreferencesStore::decode(const QByteArray &bytes)
{
    // Covers parsing and conversions alike, so bytes that are not JSON end in the defaults and not
    // in an exception for the caller.
    try {
        const Json j = parseJson(bytes);
        if (!j.is_object())
            return SoundPreferences::defaults;
        const auto soundsEnabled = j.find("sounds_enabled");
        const auto muted = j.find("muted");
        // These two are required. The two read further down may be missing or null and then keep
        // their default.
        if (soundsEnabled == j.end() || !soundsEnabled->is_boolean() || muted == j.end() || !muted->is_boolean())
            return SoundPreferences::defaults;
        SoundPreferences p;
        p.soundsEnabled = soundsEnabled->get<bool>();
        p.muted = muted->get<bool>();
        if (const auto silenced = j.find("silenced"); silenced != j.end() && !silenced->is_null()) {
            if (!silenced->is_array())
                return SoundPreferences::defaults;
            // An entry that is no string or names no known sound is skipped, not treated as a
            // fault: ["task", 7, "gong"] silences just task.
            for (const Json &e : *silenced)
                if (e.is_string())
                    if (const auto s = kivoSoundNamed(QString::fromStdString(e.get<std::string>())))
                        p.silenced = p.silenced.with(*s);
        }
        if (const auto offered = j.find("launch_offered"); offered != j.end() && !offered->is_null()) {
            if (!offered->is_boolean())
                return SoundPreferences::defaults;
            p.launchOffered = offered->get<bool>();
        }
        return p;
    } catch (...) {
        return SoundPreferences::defaults;
    }
}

SoundPreferences FilePreferencesStore::load()
{
    if (m_unsaved)
        return *m_unsaved;
    // The files the store writes are tiny; anything larger, or no regular file, is not ours.
    const std::optional<QByteArray> bytes = UserFile::read(m_path, UserFile::settingsLimit);
    return bytes ? decode(*bytes) : SoundPreferences::defaults;
}

void FilePreferencesStore::save(const SoundPreferences &preferences)
{
    if (UserFile::write(m_path, encode(preferences)))
        m_unsaved.reset();
    else
        m_unsaved = preferences;
}

} // namespace kivo
