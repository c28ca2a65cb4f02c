#include "features/assistant/data/FilePreferencesStore.h"

#include "core/json/Json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kivo {

namespace {

// Files this small are all the store ever writes; anything much larger is not ours.
constexpr qint64 maxFileSize = 64 * 1024;

} // namespace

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
    try {
        const Json j = parseJson(bytes);
        if (!j.is_object())
            return SoundPreferences::defaults;
        const auto soundsEnabled = j.find("sounds_enabled");
        const auto muted = j.find("muted");
        if (soundsEnabled == j.end() || !soundsEnabled->is_boolean() || muted == j.end() || !muted->is_boolean())
            return SoundPreferences::defaults;
        SoundPreferences p;
        p.soundsEnabled = soundsEnabled->get<bool>();
        p.muted = muted->get<bool>();
        if (const auto silenced = j.find("silenced"); silenced != j.end() && !silenced->is_null()) {
            if (!silenced->is_array())
                return SoundPreferences::defaults;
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
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxFileSize)
        return SoundPreferences::defaults;
    const QByteArray bytes = file.read(maxFileSize + 1);
    if (bytes.size() > maxFileSize || file.error() != QFileDevice::NoError)
        return SoundPreferences::defaults;
    return decode(bytes);
}

void FilePreferencesStore::save(const SoundPreferences &preferences)
{
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return;
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    const QByteArray bytes = encode(preferences);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return;
    }
    (void)file.commit();
}

} // namespace kivo
