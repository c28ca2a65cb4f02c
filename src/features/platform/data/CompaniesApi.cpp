/*
 * Sends the requests for client companies, their members and their logos, and reads the answers
 * into domain types. The methods follow one path: build the address and any body, await
 * authorize() for a client and token, send, then parse what came back if the caller needs it. The
 * providers at the end share one CompaniesApi and expose its three reads as queries. The writes
 * invalidate none of these queries, so whoever calls them has to do it.
 */
#include "features/platform/data/CompaniesApi.h"

#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/network/PathSegment.h"
#include "features/session/data/TokenStoreProvider.h"

namespace kivo {

namespace {

const QString base = QStringLiteral("/platform/companies");

QString companyPath(const QString &companyId)
{
    // Ids pass through pathSegment() here and in memberPath(), so that the methods below never
    // join a raw id into an address.
    return base + QLatin1Char('/') + pathSegment(companyId);
}

QString memberPath(const QString &companyId, const QString &memberId)
{
    return companyPath(companyId) + QStringLiteral("/members/") + pathSegment(memberId);
}

PostOptions postWith(Json body, QString token)
{
    PostOptions options;
    options.body = std::move(body);
    options.token = std::move(token);
    return options;
}

} // namespace

Json CompaniesApi::memberBody(const MemberDraft &draft)
{
    Json j = Json::object();
    j["username"] = toJson(draft.username);
    // An absent and an empty e-mail are both sent as null; the key itself is never left out.
    j["email"] = draft.email && !draft.email->isEmpty() ? toJson(*draft.email) : Json(nullptr);
    j["display_name"] = toJson(draft.displayName);
    j["role"] = toJson(draft.role);
    return j;
}

QCoro::Task<std::vector<PlatformCompany>> CompaniesApi::list() const
{
    const Authorized a = co_await authorize();
    const auto answer = co_await a.client->get(base, a.token);
    co_return PlatformCompany::listFromJson(answerOrNull(answer));
}

QCoro::Task<CreatedCompany> CompaniesApi::create(CompanyDraft draft) const
{
    // The body is complete before the first await, so only the sending depends on the
    // authorization.
    Json body = draft.toJson();
    const Authorized a = co_await authorize();
    const auto answer = co_await a.client->post(base, postWith(std::move(body), a.token));
    co_return CreatedCompany::fromJson(answerOrNull(answer));
}

// The id is taken by value here and in the other coroutines: the frame then owns it, while a
// reference could dangle once the caller's argument is gone.
QCoro::Task<std::vector<Member>> CompaniesApi::members(QString companyId) const
{
    const QString path = companyPath(companyId) + QStringLiteral("/members");
    const Authorized a = co_await authorize();
    const auto answer = co_await a.client->get(path, a.token);
    co_return Member::listFromJson(answerOrNull(answer));
}

QCoro::Task<TemporaryAccess> CompaniesApi::addMember(QString companyId, MemberDraft draft) const
{
    const QString path = companyPath(companyId) + QStringLiteral("/members");
    Json body = memberBody(draft);
    const Authorized a = co_await authorize();
    const auto answer = co_await a.client->post(path, postWith(std::move(body), a.token));
    co_return TemporaryAccess::fromJson(answerOrNull(answer));
}

QCoro::Task<> CompaniesApi::changeMember(
    QString companyId, QString memberId, std::optional<QString> role, std::optional<QString> status) const
{
    const QString path = memberPath(companyId, memberId);
    Json body = Json::object();
    // An unset optional leaves its key out, which differs from sending an empty text. With only a
    // status of "disabled" the body is {"status": "disabled"}; with neither value an empty object
    // is still sent.
    if (role)
        body["role"] = toJson(*role);
    if (status)
        body["status"] = toJson(*status);
    const Authorized a = co_await authorize();
    co_await a.client->patch(path, std::move(body), a.token);
}

QCoro::Task<TemporaryAccess> CompaniesApi::resetPassword(QString companyId, QString memberId) const
{
    const QString path = memberPath(companyId, memberId) + QStringLiteral("/reset-password");
    const Authorized a = co_await authorize();
    // The request has nothing to say beyond its path, yet it carries an empty object as its body.
    const auto answer = co_await a.client->post(path, postWith(Json::object(), a.token));
    co_return TemporaryAccess::fromJson(answerOrNull(answer));
}

QCoro::Task<> CompaniesApi::uploadLogo(QString companyId, QString fileName, QByteArray bytes) const
{
    const QString path = companyPath(companyId) + QStringLiteral("/logo");
    const Authorized a = co_await authorize();
    co_await a.client->upload(path, std::move(bytes), std::move(fileName), a.token);
}

QCoro::Task<std::optional<QByteArray>> CompaniesApi::logo(QString companyId) const
{
    const QString path = companyPath(companyId) + QStringLiteral("/logo");
    const Authorized a = co_await authorize();
    // Declared outside the try block so that it survives the catch; it stays empty when the
    // download throws.
    std::optional<QByteArray> bytes;
    try {
        bytes = co_await a.client->download(path, a.token);
    } catch (const ApiFailure &f) {
        // Only this code means that there is no logo. Swallowing the others would make a failed
        // request look like a company without one.
        if (f.code() != QLatin1String("logo_not_found"))
            throw;
    }
    co_return bytes;
}

const Provider<std::shared_ptr<CompaniesApi>> companiesApiProvider(
    Keep::Kept, "companiesApiProvider", [](Ref &ref) {
        // The client and the token store are the two arguments of the constructor inherited from
        // BearerApi.
        return std::make_shared<CompaniesApi>(ref.watch(apiClientProvider), ref.watch(tokenStoreProvider));
    });

const QueryProvider<std::vector<PlatformCompany>> platformCompaniesProvider(Keep::AutoRelease,
    "platformCompaniesProvider", [](Ref ref) -> QCoro::Task<std::vector<PlatformCompany>> {
        // The shared pointer lives in the coroutine's frame, so the API object stays alive until
        // the answer has been read.
        const auto api = ref.read(companiesApiProvider);
        co_return co_await api->list();
    });

// The company id is the key of the family, so each company's members form a query of their own, to
// be invalidated by that id.
const QueryProviderFamily<std::vector<Member>, QString> companyMembersProvider(Keep::AutoRelease,
    "companyMembersProvider", [](Ref ref, QString companyId) -> QCoro::Task<std::vector<Member>> {
        const auto api = ref.read(companiesApiProvider);
        co_return co_await api->members(std::move(companyId));
    });

// An empty optional is a successful result here, meaning no logo; other failures of logo() become
// the query's failure.
const QueryProviderFamily<std::optional<QByteArray>, QString> platformCompanyLogoProvider(Keep::AutoRelease,
    "platformCompanyLogoProvider", [](Ref ref, QString companyId) -> QCoro::Task<std::optional<QByteArray>> {
        const auto api = ref.read(companiesApiProvider);
        co_return co_await api->logo(std::move(companyId));
    });

} // namespace kivo
