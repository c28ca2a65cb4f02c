#pragma once

#include "features/assistant/domain/AssistantNotice.h"
#include "features/assistant/domain/KivoSound.h"

#include <optional>
#include <vector>

namespace kivo {

// What the assistant shows.
enum class AssistantStage { welcome, compact, notice, hidden, inApp };

// The panel's tab.
enum class AssistantTab { tasks, meetings, messages, notifications };

// The one state of the desktop assistant. The lists are replaced whole on every change.
struct AssistantState
{
    AssistantStage stage = AssistantStage::welcome;
    AssistantTab tab = AssistantTab::tasks;
    std::vector<NoticePtr> notices; // newest first
    std::vector<NoticePtr> queue; // oldest first; the first is on screen
    bool soundsEnabled = true;
    bool muted = false;
    KivoSoundSet silenced;
    bool fullWindow = false;
    bool launchOffered = false;

    struct Changes
    {
        std::optional<AssistantStage> stage;
        std::optional<AssistantTab> tab;
        std::optional<std::vector<NoticePtr>> notices;
        std::optional<std::vector<NoticePtr>> queue;
        std::optional<bool> soundsEnabled;
        std::optional<bool> muted;
        std::optional<KivoSoundSet> silenced;
        std::optional<bool> fullWindow;
        std::optional<bool> launchOffered;
    };
    // A copy with the given fields replaced; a field left out stays as it was.
    AssistantState copyWith(Changes c) const
    {
        AssistantState s = *this;
        if (c.stage)
            s.stage = *c.stage;
        if (c.tab)
            s.tab = *c.tab;
        if (c.notices)
            s.notices = std::move(*c.notices);
        if (c.queue)
            s.queue = std::move(*c.queue);
        if (c.soundsEnabled)
            s.soundsEnabled = *c.soundsEnabled;
        if (c.muted)
            s.muted = *c.muted;
        if (c.silenced)
            s.silenced = std::move(*c.silenced);
        if (c.fullWindow)
            s.fullWindow = *c.fullWindow;
        if (c.launchOffered)
            s.launchOffered = *c.launchOffered;
        return s;
    }
};

} // namespace kivo
