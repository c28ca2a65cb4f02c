/*
 * Loads the team and carries out the actions on its members, publishing the result as the
 * controller's state. An action hands its API call to change(), which awaits it, loads the team
 * again and publishes the fresh copy. Tickets from beginLoad() order these loads, so an older
 * answer that comes late cannot replace a newer one.
 */
#include "features/team/application/TeamController.h"

#include "core/async/Launch.h"
#include "core/network/ApiClientProvider.h"
#include "features/session/data/TokenStoreProvider.h"

namespace kivo {

TeamController::TeamController(Ref ref, Value initial) : AsyncController(std::move(ref), std::move(initial))
{ }

std::shared_ptr<TeamApi> TeamController::api() const
{
    return ref().read(teamApiProvider);
}

void TeamController::build()
{
    launch([self = keepAlive(this), api = this->api()]() -> QCoro::Task<> {
        const quint64 ticket = self->beginLoad();
        try {
            auto team = co_await self->guard(api->load());
            // Success and failure are both tested against the ticket, so an overtaken load cannot
            // put its error over newer data either.
            if (self->isNewest(ticket))
                self->setState(Value::data(std::move(team)));
        } catch (...) {
            if (self->isNewest(ticket))
                self->setState(Value::failure(std::current_exception()));
        }
    });
}

template<typename R>
QCoro::Task<ChangeOutcome<R>> TeamController::change(QCoro::Task<R> action)
{
    auto self = keepAlive(this);
    // Read before the action: a controller released meanwhile can no longer read providers.
    const std::shared_ptr<TeamApi> api = this->api();
    ChangeOutcome<R> outcome;
    // A void action has no value to store. If the action throws, the exception leaves here before
    // any reload; a result that did arrive is stored first, so a failing reload cannot lose it.
    if constexpr (std::is_void_v<R>)
        co_await guard(std::move(action));
    else
        outcome.value = co_await guard(std::move(action));
    if (!isCurrent())
        co_return outcome; // nobody shows this team any more
    // Taken after the action, so a load begun earlier, which may still hold the old team, is
    // outdated from now on.
    const quint64 ticket = beginLoad();
    try {
        TeamData fresh = co_await guard(api->load());
        if (isNewest(ticket))
            setState(Value::data(std::move(fresh)));
    } catch (...) {
        // The failure goes only into the outcome; the state is left alone, so the team already
        // shown stays.
        outcome.reloadFailure = std::current_exception();
    }
    co_return outcome;
}

QCoro::Task<ChangeOutcome<>> TeamController::enable(Member member)
{
    return change(api()->enable(member.id));
}

QCoro::Task<ChangeOutcome<>> TeamController::disable(Member member)
{
    return change(api()->disable(member.id));
}

QCoro::Task<ChangeOutcome<>> TeamController::unlock(Member member)
{
    return change(api()->unlock(member.id));
}

QCoro::Task<ChangeOutcome<TemporaryAccess>> TeamController::resetPassword(Member member)
{
    return change(api()->resetPassword(member.id));
}

QCoro::Task<ChangeOutcome<TemporaryAccess>> TeamController::create(MemberDraft draft)
{
    return change(api()->create(std::move(draft)));
}

Json TeamController::editBody(const Member &member, const MemberDraft &draft)
{
    Json body = Json::object();
    body["display_name"] = toJson(draft.displayName);
    // A draft without an e-mail sends an explicit null and does not leave the key out, unlike an
    // unchanged role, which is omitted.
    body["email"] = draft.email ? toJson(*draft.email) : Json(nullptr);
    if (draft.role != member.role)
        body["role"] = toJson(draft.role);
    return body;
}

QCoro::Task<ChangeOutcome<>> TeamController::edit(Member member, MemberDraft draft)
{
    return change(api()->update(member.id, editBody(member, draft)));
}

QCoro::Task<ChangeOutcome<>> TeamController::setManagersCanManage(bool value)
{
    return change(api()->setManagersCanManage(value));
}

const Provider<std::shared_ptr<TeamApi>> teamApiProvider(Keep::Kept, "teamApiProvider", [](Ref &ref) {
    return std::make_shared<TeamApi>(ref.watch(apiClientProvider), ref.watch(tokenStoreProvider));
});

const NotifierProvider<TeamController> teamControllerProvider(
    Keep::AutoRelease, "teamControllerProvider", [](Ref &ref) {
        auto controller = std::make_shared<TeamController>(ref, carriedState(ref, teamControllerProvider));
        // A separate step after make_shared, because build() takes keepAlive(this) at once.
        controller->build();
        return controller;
    });

const QueryProvider<CompanyProfile> companyProvider(
    Keep::AutoRelease, "companyProvider", [](Ref ref) -> QCoro::Task<CompanyProfile> {
        const auto api = ref.read(teamApiProvider);
        co_return co_await api->company();
    });

} // namespace kivo
