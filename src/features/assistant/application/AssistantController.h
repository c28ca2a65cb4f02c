#pragma once

#include "core/state/ProviderContainer.h"
#include "features/assistant/domain/AssistantState.h"

#include <optional>

namespace kivo {

// The one state machine of the desktop assistant: what it shows, its notice history and queue, and
// the sound and mute settings it keeps in the preferences.
class AssistantController final : public Notifier<AssistantState>
{
public:
    // Reads the preferences once and consumes the fresh sign-in flag.
    explicit AssistantController(Ref ref);

    void notify(NoticePtr notice, KivoSound sound);
    // Plays unless sounds are off, the assistant is muted or the sound is silenced.
    void playSound(KivoSound sound);
    void openCompact(std::optional<AssistantTab> tab = std::nullopt);
    void openFull();
    void closeFull();
    void hide();
    void useInApp(bool welcome);
    void welcomeFinished();
    void noticeFinished();
    // Both drop the first queued notice (the one on screen); the notice given only names the
    // service notification to mark read or snooze.
    void closeNotice(const NoticePtr &notice);
    void snoozeNotice(const NoticePtr &notice);
    void selectTab(AssistantTab tab);
    void setMuted(bool muted);
    void setSoundsEnabled(bool enabled);
    void setSoundSilenced(KivoSound sound, bool silenced);
    void enableLaunchOnce();

    bool inAppMode() const { return m_inAppMode; }

private:
    static AssistantState initialState(const Ref &ref);
    // Where the end of the greeting or of a notice leads, given the queue after it.
    AssistantStage restingStage(const std::vector<NoticePtr> &queue) const;
    void dropFirstNotice();
    void savePreferences();
    void quietly(const NoticePtr &notice, bool snooze);

    bool m_inAppMode = false;
};

// Released when no view watches it; each new controller reads the preferences again.
extern const NotifierProvider<AssistantController> assistantControllerProvider;

} // namespace kivo
