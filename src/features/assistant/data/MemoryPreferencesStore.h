#pragma once

#include "features/assistant/data/PreferencesStore.h"

namespace kivo {

// Holds the last saved value for the rest of the run.
class MemoryPreferencesStore final : public PreferencesStore
{
public:
    explicit MemoryPreferencesStore(SoundPreferences start = SoundPreferences::defaults)
        : m_value(std::move(start))
    { }
    SoundPreferences load() override { return m_value; }
    void save(const SoundPreferences &preferences) override { m_value = preferences; }

private:
    SoundPreferences m_value;
};

} // namespace kivo
