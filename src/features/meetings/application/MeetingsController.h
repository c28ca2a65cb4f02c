#pragma once

#include "core/platform/LinkOpener.h"
#include "core/state/ProviderContainer.h"
#include "features/meetings/data/MeetingsApi.h"
#include "features/session/application/ViewListController.h"

#include <memory>
#include <vector>

namespace kivo {

// The meeting list of one view and its four changes; after each it reloads its list and lets the
// meeting counters load again.
class MeetingsController : public ViewListController<Meeting, MeetingsApi, MeetingView>
{
public:
    MeetingsController(Ref ref, MeetingView view, Value initial);

    // Each fails with the send's failure (nothing changed); once the send went through, a failed
    // reload comes back in the outcome instead.
    QCoro::Task<ChangeOutcome<>> create(MeetingDraft draft);
    QCoro::Task<ChangeOutcome<>> edit(Meeting meeting, MeetingDraft draft);
    QCoro::Task<ChangeOutcome<>> cancel(Meeting meeting);
    QCoro::Task<ChangeOutcome<>> respond(Meeting meeting, bool accept);
};

extern const Provider<std::shared_ptr<MeetingsApi>> meetingsApiProvider;
extern const QueryProvider<MeetingSummary> meetingSummaryProvider;
extern const NotifierProviderFamily<MeetingsController, MeetingView> meetingsControllerProvider;

// Invalidates the list of both views: the watched ones load again, the others are released.
void invalidateMeetingLists(ProviderContainer &container);

} // namespace kivo
