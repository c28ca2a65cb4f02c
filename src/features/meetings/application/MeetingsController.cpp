/*
 * Changes start a MeetingsApi call and hand its task to the base class's change(), which supplies
 * the outcome returned to the caller. The providers tie the parts together: one API object is
 * shared by the summary query and the controllers, and each view's controller is built before it
 * is handed out.
 */
#include "features/meetings/application/MeetingsController.h"

#include "core/async/Launch.h"
#include "core/network/ApiClientProvider.h"
#include "features/session/data/TokenStoreProvider.h"

namespace kivo {

MeetingsController::MeetingsController(Ref ref, MeetingView view, Value initial)
    : ViewListController(
        std::move(ref), view, std::move(initial), meetingsApiProvider, meetingSummaryProvider)
{ }

QCoro::Task<ChangeOutcome<>> MeetingsController::create(MeetingDraft draft)
{
    return change(api()->create(std::move(draft)));
}

// Of the meeting only the id is used; the values sent come from the draft alone.
QCoro::Task<ChangeOutcome<>> MeetingsController::edit(Meeting meeting, MeetingDraft draft)
{
    return change(api()->update(meeting.id, std::move(draft)));
}

QCoro::Task<ChangeOutcome<>> MeetingsController::cancel(Meeting meeting)
{
    return change(api()->cancel(meeting.id));
}

QCoro::Task<ChangeOutcome<>> MeetingsController::respond(Meeting meeting, bool accept)
{
    return change(api()->respond(meeting.id, accept));
}

const Provider<std::shared_ptr<MeetingsApi>> meetingsApiProvider(
    Keep::Kept, "meetingsApiProvider", [](Ref &ref) {
        return std::make_shared<MeetingsApi>(ref.watch(apiClientProvider), ref.watch(tokenStoreProvider));
    });

// The Ref comes by value, so the coroutine's frame holds its own copy across the await.
const QueryProvider<MeetingSummary> meetingSummaryProvider(
    Keep::AutoRelease, "meetingSummaryProvider", [](Ref ref) -> QCoro::Task<MeetingSummary> {
        const auto api = ref.read(meetingsApiProvider);
        co_return co_await api->summary();
    });

const NotifierProviderFamily<MeetingsController, MeetingView> meetingsControllerProvider(
    Keep::AutoRelease, "meetingsControllerProvider", [](Ref &ref, const MeetingView &view) {
        auto controller = std::make_shared<MeetingsController>(
            ref, view, carriedState(ref, meetingsControllerProvider(view)));
        controller->build();
        return controller;
    });

// Each view is its own entry of the family, so a view added to MeetingView needs a line here too.
void invalidateMeetingLists(ProviderContainer &container)
{
    container.invalidate(meetingsControllerProvider(MeetingView::upcoming));
    container.invalidate(meetingsControllerProvider(MeetingView::past));
}

} // namespace kivo
