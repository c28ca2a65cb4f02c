#pragma once

#include "core/state/ProviderContainer.h"
#include "features/platform/data/CompanyDraft.h"
#include "features/platform/data/CreatedCompany.h"
#include "features/platform/data/PlatformCompany.h"
#include "features/session/data/BearerApi.h"
#include "features/team/domain/Member.h"
#include "features/team/domain/MemberDraft.h"
#include "features/team/domain/TemporaryAccess.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace kivo {

// The client of "/platform/companies": the client companies, their people and their logos. Who may
// call it is the service's decision. Answers are read strictly (ReadError on any fault).
class CompaniesApi : public BearerApi
{
public:
    using BearerApi::BearerApi;

    QCoro::Task<std::vector<PlatformCompany>> list() const;
    // Only this request: the caller reloads the list.
    QCoro::Task<CreatedCompany> create(CompanyDraft draft) const;
    QCoro::Task<std::vector<Member>> members(QString companyId) const;
    QCoro::Task<TemporaryAccess> addMember(QString companyId, MemberDraft draft) const;
    // Sends only the keys given: "role", then "status" ("active" or "disabled").
    QCoro::Task<> changeMember(QString companyId, QString memberId, std::optional<QString> role = std::nullopt,
        std::optional<QString> status = std::nullopt) const;
    QCoro::Task<TemporaryAccess> resetPassword(QString companyId, QString memberId) const;
    QCoro::Task<> uploadLogo(QString companyId, QString fileName, QByteArray bytes) const;
    // The logo's bytes, or nothing when the company has none ("logo_not_found"); any other failure
    // goes on to the caller.
    QCoro::Task<std::optional<QByteArray>> logo(QString companyId) const;

    // The body of addMember: "username", "email", "display_name", "role"; no e-mail is null.
    static Json memberBody(const MemberDraft &draft);
};

extern const Provider<std::shared_ptr<CompaniesApi>> companiesApiProvider;
extern const QueryProvider<std::vector<PlatformCompany>> platformCompaniesProvider;
// By company id.
extern const QueryProviderFamily<std::vector<Member>, QString> companyMembersProvider;
extern const QueryProviderFamily<std::optional<QByteArray>, QString> platformCompanyLogoProvider;

} // namespace kivo
