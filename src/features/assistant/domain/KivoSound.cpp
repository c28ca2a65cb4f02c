/*
 * Maps each sound to its stored name and its sound file, finds a sound by name, and implements a
 * small ordered set of sounds. The set is a vector; its constructor and with() check membership
 * before adding, so no member occurs twice, and with() and without() change a copy. Equality
 * relies on that uniqueness.
 */
#include "features/assistant/domain/KivoSound.h"

#include <algorithm>

namespace kivo {

QString name(KivoSound sound)
{
    switch (sound) {
    case KivoSound::greeting: return QStringLiteral("greeting");
    case KivoSound::task: return QStringLiteral("task");
    case KivoSound::meeting: return QStringLiteral("meeting");
    case KivoSound::message: return QStringLiteral("message");
    case KivoSound::completed: return QStringLiteral("completed");
    case KivoSound::urgent: return QStringLiteral("urgent");
    }
    // Reached only by a value outside the enumeration.
    return {};
}

QString fileName(KivoSound sound)
{
    switch (sound) {
    case KivoSound::greeting: return QStringLiteral("saludo.wav");
    case KivoSound::task: return QStringLiteral("tarea.wav");
    case KivoSound::meeting: return QStringLiteral("reunion.wav");
    case KivoSound::message: return QStringLiteral("mensaje.wav");
    case KivoSound::completed: return QStringLiteral("completado.wav");
    case KivoSound::urgent: return QStringLiteral("urgente.wav");
    }
    return {};
}

std::optional<KivoSound> kivoSoundNamed(const QString &text)
{
    // Walks allKivoSounds, so a new sound has to join that array as well as name(), or its stored
    // name would not be recognised.
    for (KivoSound s : allKivoSounds)
        if (name(s) == text)
            return s;
    return std::nullopt;
}

KivoSoundSet::KivoSoundSet(std::initializer_list<KivoSound> sounds)
{
    for (KivoSound s : sounds)
        if (!contains(s))
            m_members.push_back(s);
}

bool KivoSoundSet::contains(KivoSound sound) const
{
    return std::find(m_members.begin(), m_members.end(), sound) != m_members.end();
}

KivoSoundSet KivoSoundSet::with(KivoSound sound) const
{
    KivoSoundSet out = *this;
    if (!out.contains(sound))
        out.m_members.push_back(sound);
    return out;
}

KivoSoundSet KivoSoundSet::without(KivoSound sound) const
{
    KivoSoundSet out = *this;
    std::erase(out.m_members, sound);
    return out;
}

bool KivoSoundSet::operator==(const KivoSoundSet &other) const
{
    // Without duplicates on either side, equal sizes and containment one way are enough: { task,
    // urgent } equals { urgent, task }.
    if (m_members.size() != other.m_members.size())
        return false;
    return std::all_of(m_members.begin(), m_members.end(), [&](KivoSound s) { return other.contains(s); });
}

} // namespace kivo
