/*
 * Keeps the assistant's state: which stage shows, the notices and the sound preferences. A notice
 * enters through notify, which adds it to the history and, unless the user is busy, muted or in
 * the compact stage, to the queue waiting to be shown. Finishing, closing or snoozing one drops
 * the head of the queue, and restingStage picks the stage that follows from m_inAppMode and what
 * is left. Preference setters change the state first and then save it, because savePreferences
 * reads the values back from the state.
 */
#include "features/assistant/application/AssistantController.h"

#include "core/async/Launch.h"
#include "core/platform/LaunchService.h"
#include "core/platform/PresenceProbe.h"
#include "features/assistant/application/SoundPlayer.h"
#include "features/assistant/data/PreferencesStore.h"
#include "features/auth/application/FreshSignIn.h"
#include "features/notifications/data/NotificationsApi.h"

namespace kivo {

// Runs while the base class is still being constructed, so it works from ref alone and touches no
// member.
AssistantState AssistantController::initialState(const Ref &ref)
{
    const SoundPreferences prefs = ref.read(preferencesStoreProvider)->load();
    AssistantState s;
    s.soundsEnabled = prefs.soundsEnabled;
    s.muted = prefs.muted;
    s.silenced = prefs.silenced;
    s.launchOffered = prefs.launchOffered;
    s.stage = ref.read(freshSignInProvider)->consume() ? AssistantStage::compact : AssistantStage::welcome;
    return s;
}

AssistantController::AssistantController(Ref ref) : Notifier(ref, initialState(ref)) { }

// In-app mode wins over the queue: with notices waiting the stage is still inApp, and the queue
// decides only outside that mode.
AssistantStage AssistantController::restingStage(const std::vector<NoticePtr> &queue) const
{
    if (m_inAppMode)
        return AssistantStage::inApp;
    return queue.empty() ? AssistantStage::hidden : AssistantStage::notice;
}

void AssistantController::playSound(KivoSound sound)
{
    const AssistantState &s = state();
    if (!s.soundsEnabled || s.muted || s.silenced.contains(sound))
        return;
    ref().read(soundPlayerProvider)->play(sound);
}

void AssistantController::notify(NoticePtr notice, KivoSound sound)
{
    std::vector<NoticePtr> history;
    history.reserve(state().notices.size() + 1);
    // The history runs newest first, while the queue below grows at its end and is shown oldest
    // first.
    history.push_back(notice);
    history.insert(history.end(), state().notices.begin(), state().notices.end());

    // While the probe reports busy, the notice goes to the history only, without sound or queue
    // entry, so it does not pop up later.
    if (ref().read(presenceProbeProvider)->isBusy()) {
        setState(state().copyWith({ .notices = std::move(history) }));
        return;
    }
    // playSound checks muted itself, so of these two cases only the compact stage can be heard.
    if (state().muted || state().stage == AssistantStage::compact) {
        playSound(sound);
        setState(state().copyWith({ .notices = std::move(history) }));
        return;
    }
    playSound(sound);
    std::vector<NoticePtr> queue = state().queue;
    queue.push_back(std::move(notice));
    AssistantStage stage = state().stage;
    // Only a hidden assistant changes stage. During welcome the notice waits in the queue until
    // welcomeFinished asks restingStage.
    if (stage == AssistantStage::hidden)
        stage = m_inAppMode ? AssistantStage::inApp : AssistantStage::notice;
    setState(state().copyWith({ .stage = stage, .notices = std::move(history), .queue = std::move(queue) }));
}

void AssistantController::openCompact(std::optional<AssistantTab> tab)
{
    setState(state().copyWith({ .stage = AssistantStage::compact, .tab = tab }));
}

void AssistantController::openFull()
{
    setState(state().copyWith({ .fullWindow = true }));
}

void AssistantController::closeFull()
{
    // Cleared before restingStage reads it, or the result would be inApp again instead of notice
    // or hidden.
    m_inAppMode = false;
    setState(state().copyWith({ .stage = restingStage(state().queue), .fullWindow = false }));
}

void AssistantController::hide()
{
    // The queue is left as it is, even when the stage becomes hidden; the next queued notice
    // brings the stage back with the older ones ahead of it.
    setState(state().copyWith({ .stage = m_inAppMode ? AssistantStage::inApp : AssistantStage::hidden }));
}

void AssistantController::useInApp(bool welcome)
{
    // Set even when welcome shows first, so that welcomeFinished then leads to inApp.
    m_inAppMode = true;
    setState(state().copyWith({ .stage = welcome ? AssistantStage::welcome : AssistantStage::inApp }));
}

void AssistantController::welcomeFinished()
{
    setState(state().copyWith({ .stage = restingStage(state().queue) }));
}

void AssistantController::dropFirstNotice()
{
    std::vector<NoticePtr> queue = state().queue;
    if (!queue.empty())
        queue.erase(queue.begin());
    // Taken from the shortened copy, not from the state: with two notices queued the stage stays
    // notice, with one it becomes hidden.
    const AssistantStage stage = restingStage(queue);
    setState(state().copyWith({ .stage = stage, .queue = std::move(queue) }));
}

void AssistantController::noticeFinished()
{
    dropFirstNotice();
}

void AssistantController::closeNotice(const NoticePtr &notice)
{
    dropFirstNotice();
    // The queue has already moved on, so the display never waits for the server.
    quietly(notice, false);
}

void AssistantController::snoozeNotice(const NoticePtr &notice)
{
    dropFirstNotice();
    quietly(notice, true);
}

void AssistantController::quietly(const NoticePtr &notice, bool snooze)
{
    // A notice without a server id has nothing to mark there.
    if (!notice || !notice->serverId)
        return;
    // The call holds the API object and the id, never the controller, which may go meanwhile.
    std::shared_ptr<NotificationsApi> api;
    try {
        api = ref().read(notificationsApiProvider);
    } catch (...) {
        return;
    }
    const QString id = *notice->serverId;
    launch(
        [api, id, snooze]() -> QCoro::Task<> {
            if (snooze)
                co_await api->snooze(id);
            else
                co_await api->markRead(id);
        },
        [](std::exception_ptr) { });
}

void AssistantController::selectTab(AssistantTab tab)
{
    setState(state().copyWith({ .tab = tab }));
}

void AssistantController::setMuted(bool muted)
{
    setState(state().copyWith({ .muted = muted }));
    savePreferences();
}

void AssistantController::setSoundsEnabled(bool enabled)
{
    setState(state().copyWith({ .soundsEnabled = enabled }));
    savePreferences();
}

void AssistantController::setSoundSilenced(KivoSound sound, bool silenced)
{
    const KivoSoundSet next = silenced ? state().silenced.with(sound) : state().silenced.without(sound);
    setState(state().copyWith({ .silenced = next }));
    savePreferences();
}

void AssistantController::enableLaunchOnce()
{
    if (state().launchOffered)
        return;
    // An entry that could not be written is not offered yet: the next start tries again.
    if (!ref().read(launchServiceProvider)->setEnabled(true))
        return;
    // Saved with the preferences, so once the entry is written later starts return early and do
    // not switch it on again.
    setState(state().copyWith({ .launchOffered = true }));
    savePreferences();
}

void AssistantController::savePreferences()
{
    // All four values are written together, so a change to one setting carries the current others
    // with it.
    const AssistantState &s = state();
    ref().read(preferencesStoreProvider)
        ->save(SoundPreferences { .soundsEnabled = s.soundsEnabled,
            .launchOffered = s.launchOffered,
            .muted = s.muted,
            .silenced = s.silenced });
}

const NotifierProvider<AssistantController> assistantControllerProvider(Keep::AutoRelease,
    "assistantControllerProvider", [](Ref &ref) { return std::make_shared<AssistantController>(ref); });

} // namespace kivo
