#pragma once

#include "core/state/ProviderContainer.h"
#include "features/session/application/AsyncController.h"
#include "features/session/application/ChangeOutcome.h"
#include "features/team/data/TeamApi.h"

#include <memory>

namespace kivo {

// The team screen's state and the source of the member lists of the task and meeting forms. Every
// action reloads the team and publishes it without a loading state, unless a newer load overtook
// that reload.
class TeamController : public AsyncController<TeamData>
{
public:
    TeamController(Ref ref, Value initial);

    // Each fails with the action's failure (nothing changed); once the action went through, a
    // failed reload comes back in the outcome, and a temporary password that arrived is always
    // in it.
    QCoro::Task<ChangeOutcome<>> enable(Member member);
    QCoro::Task<ChangeOutcome<>> disable(Member member);
    QCoro::Task<ChangeOutcome<>> unlock(Member member);
    QCoro::Task<ChangeOutcome<TemporaryAccess>> resetPassword(Member member);
    QCoro::Task<ChangeOutcome<TemporaryAccess>> create(MemberDraft draft);
    // Sends the display name and the e-mail, and the role only when it changed.
    QCoro::Task<ChangeOutcome<>> edit(Member member, MemberDraft draft);
    QCoro::Task<ChangeOutcome<>> setManagersCanManage(bool value);

    // Starts the first load; called once by the provider.
    void build();

    // The body of an edit.
    static Json editBody(const Member &member, const MemberDraft &draft);

private:
    std::shared_ptr<TeamApi> api() const;
    template<typename R>
    QCoro::Task<ChangeOutcome<R>> change(QCoro::Task<R> action);
};

extern const Provider<std::shared_ptr<TeamApi>> teamApiProvider;
extern const NotifierProvider<TeamController> teamControllerProvider;
// The company's data; not guarded: a lost session shows like any other failure.
extern const QueryProvider<CompanyProfile> companyProvider;

} // namespace kivo
