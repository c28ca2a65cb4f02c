#pragma once

#include "core/json/JsonFwd.h"
#include "features/session/data/BearerApi.h"
#include "features/team/domain/CompanyProfile.h"
#include "features/team/domain/MemberDraft.h"
#include "features/team/domain/TeamData.h"
#include "features/team/domain/TeamReport.h"
#include "features/team/domain/TemporaryAccess.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace kivo {

// The client of "/team". Every operation reads the stored token first; without one it fails with
// "not_authenticated" and sends nothing. Answers are read strictly (ReadError on any fault).
class TeamApi final : public BearerApi
{
public:
    using BearerApi::BearerApi;

    // The members and the settings, both asked at once; the first failure wins once both ended.
    QCoro::Task<TeamData> load() const;
    QCoro::Task<CompanyProfile> company() const;
    QCoro::Task<> renameCompany(QString name) const;
    QCoro::Task<> enable(QString memberId) const;
    QCoro::Task<> disable(QString memberId) const;
    QCoro::Task<> unlock(QString memberId) const;
    QCoro::Task<TemporaryAccess> resetPassword(QString memberId) const;
    QCoro::Task<> update(QString memberId, Json body) const;
    QCoro::Task<> setManagersCanManage(bool value) const;
    QCoro::Task<TemporaryAccess> create(MemberDraft draft) const;
    // The team report of "/reports/team".
    QCoro::Task<TeamReport> report() const;

private:
    QCoro::Task<> action(QString memberId, QString verb) const;
};

} // namespace kivo
