#include "features/meetings/application/MeetingsController.h"

#include "core/async/Launch.h"
#include "core/network/ApiClientProvider.h"
#include "features/auth/data/TokenStoreProvider.h"

namespace kivo {

MeetingsController::MeetingsController(Ref ref, MeetingView view, Value initial)
    : AsyncController(std::move(ref), std::move(initial)), m_view(view)
{ }

std::shared_ptr<MeetingsApi> MeetingsController::api() const
{
    return ref().read(meetingsApiProvider);
}

void MeetingsController::build()
{
    launch([self = keepAlive(this)]() -> QCoro::Task<> {
        try {
            auto meetings = co_await self->guard(self->api()->list(self->m_view));
            self->setState(Value::data(std::move(meetings)));
        } catch (...) {
            self->setState(Value::failure(std::current_exception()));
        }
    });
}

QCoro::Task<ChangeOutcome<>> MeetingsController::change(QCoro::Task<> send)
{
    auto self = keepAlive(this);
    co_await guard(std::move(send));
    std::vector<Meeting> fresh;
    try {
        fresh = co_await guard(api()->list(m_view));
    } catch (...) {
        co_return ChangeOutcome<> { std::current_exception() };
    }
    if (isCurrent()) {
        setState(Value::data(std::move(fresh)));
        ref().invalidate(meetingSummaryProvider);
    }
    co_return ChangeOutcome<> {};
}

QCoro::Task<ChangeOutcome<>> MeetingsController::create(MeetingDraft draft)
{
    return change(api()->create(std::move(draft)));
}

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

void invalidateMeetingLists(ProviderContainer &container)
{
    container.invalidate(meetingsControllerProvider(MeetingView::upcoming));
    container.invalidate(meetingsControllerProvider(MeetingView::past));
}

} // namespace kivo
