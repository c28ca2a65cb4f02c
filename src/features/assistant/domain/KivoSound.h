#pragma once

#include <QString>

#include <array>
#include <initializer_list>
#include <optional>
#include <vector>

namespace kivo {

// The assistant's six sounds, in this order; the name is the stored form in the preferences file.
enum class KivoSound { greeting, task, meeting, message, completed, urgent };

inline constexpr std::array<KivoSound, 6> allKivoSounds { KivoSound::greeting, KivoSound::task,
    KivoSound::meeting, KivoSound::message, KivoSound::completed, KivoSound::urgent };

// "greeting", "task", ...
QString name(KivoSound sound);
// "saludo.wav", "tarea.wav", ...
QString fileName(KivoSound sound);
// The sound whose name equals the text exactly, or nothing.
std::optional<KivoSound> kivoSoundNamed(const QString &text);

// A set of sounds that keeps the order in which its members joined; two sets are equal when they
// hold the same members.
class KivoSoundSet
{
public:
    KivoSoundSet() = default;
    KivoSoundSet(std::initializer_list<KivoSound> sounds);

    bool contains(KivoSound sound) const;
    bool empty() const { return m_members.empty(); }
    int size() const { return int(m_members.size()); }
    // A new set with the sound added at the end (unchanged when present).
    KivoSoundSet with(KivoSound sound) const;
    KivoSoundSet without(KivoSound sound) const;
    const std::vector<KivoSound> &members() const { return m_members; }

    bool operator==(const KivoSoundSet &other) const;

private:
    std::vector<KivoSound> m_members;
};

} // namespace kivo
