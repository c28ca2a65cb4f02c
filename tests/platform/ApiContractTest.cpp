// The "/platform" requests against the fake server: method, target with encoded ids and codes, the
// body bytes in key order, headers, the answers read into records; the logo's "no logo" answer, its
// time-out, the token rule and the providers.
#include "personal/SpacesFixture.h"

#include "core/json/ReadError.h"
#include "features/platform/data/CompaniesApi.h"
#include "features/platform/data/PlatformApi.h"

using namespace kivo;
using namespace kivo::test;

namespace {

// The space, slash and question mark would break or end the path if sent bare. The ñ goes out as
// its two UTF-8 bytes, %C3%B1, so the whole id stays one segment.
const QString oddId = QStringLiteral("co 1/ñ?");
const QByteArray oddSegment = "co%201%2F%C3%B1%3F";
// A bare # would start the fragment and cut the target short, so it must become %23.
const QString oddMember = QStringLiteral("u#2");
const QByteArray oddMemberSegment = "u%232";

// Reused inside accessJson and in the "create" answer, so a change here reaches several contracts.
// The null e-mail and the true must_change_password both have to be readable.
const QByteArray memberJson = R"({"id":"u2","username":"isoto","email":null,"display_name":"Iker Soto",
    "role":"employee","status":"active","must_change_password":true,"locked":false})";
const QByteArray accessJson = R"({"member":)" + memberJson + R"(,"temporary_password":"Kivo-4821-mnpq"})";
const QByteArray companyJson = R"({"id":"c9","name":"Ferretería Norte","code":"FER-NORTE","members":1,"has_logo":false})";

// The price and the cost are JSON strings while the token counts are numbers; the "overview"
// contract checks how each string is read.
const QByteArray overviewJson = R"({"mode":"test","providers":["lumen"],"provisional_plans":false,
    "plans":[{"code":"basico","label":"Básico","kind":"company","monthly_tokens":500000,"price_usd":"9.90"}],
    "models":[],"companies":[],"usage_by_model":[],
    "totals":{"tokens":0,"cost_usd":"0","credits":0,"requests":0,"errors":0}})";

std::shared_ptr<CompaniesApi> companies(ProviderContainer &c)
{
    return c.read(companiesApiProvider);
}

std::shared_ptr<PlatformApi> platformApi(ProviderContainer &c)
{
    return c.read(platformApiProvider);
}

// Each entry holds a name, the server's answers, the call to make and the requests expected from
// it. The trailing false stands on the three logo entries, whose requests carry no JSON content
// type. The same list feeds the request test and the test without a token, so an operation added
// here is covered by both.
std::vector<Contract> contracts()
{
    const QByteArray company = "/platform/companies/" + oddSegment;
    return {
        { "list",
            { FakeResponse::json(200,
                R"([{"id":"c1","name":"Panadería Torres","code":"PAN","members":4,"has_logo":true},
                    {"id":"c2","name":"Taller Río","code":"RIO","members":0,"has_logo":false}])") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                const auto list = co_await companies(c)->list();
                // Inside a coroutine the checks have to be EXPECT: ASSERT contains a plain return,
                // which does not compile there. at() then throws on a short list instead of
                // reading past its end.
                EXPECT_EQ(list.size(), 2u);
                EXPECT_EQ(list.at(0), (PlatformCompany { "c1", "Panadería Torres", "PAN", 4, true }));
            },
            { { "GET", "/platform/companies", std::nullopt } } },
        { "create",
            { FakeResponse::json(201, R"({"company":)" + companyJson + R"(,"member":)" + memberJson
                    + R"(,"temporary_password":"Kivo-1111-abcd"})") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                // The fields are positional: company name, owner's username, owner's name, e-mail.
                // The unset e-mail must go out as an explicit null, not as an absent key.
                const CompanyDraft draft { QStringLiteral("Ferretería Norte"), QStringLiteral("onorte"),
                    QStringLiteral("Olga Norte"), std::nullopt };
                const CreatedCompany made = co_await companies(c)->create(draft);
                EXPECT_EQ(made.company.id, QStringLiteral("c9"));
                // The answer has "member" and "temporary_password" beside "company", not in an
                // object of their own; both are gathered into ownerAccess.
                EXPECT_EQ(made.ownerAccess.temporaryPassword, QStringLiteral("Kivo-1111-abcd"));
                EXPECT_EQ(made.ownerAccess.member.username, QStringLiteral("isoto"));
            },
            { { "POST", "/platform/companies",
                R"({"name":"Ferretería Norte","owner_username":"onorte","owner_name":"Olga Norte","owner_email":null})" } } },
        { "members", { FakeResponse::json(200, "[" + memberJson + "]") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                const auto people = co_await companies(c)->members(oddId);
                EXPECT_EQ(people.size(), 1u);
                EXPECT_TRUE(people.at(0).mustChangePassword);
            },
            { { "GET", company + "/members", std::nullopt } } },
        { "members empty", { FakeResponse::json(200, "[]") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                EXPECT_TRUE((co_await companies(c)->members(QStringLiteral("c2"))).empty());
            },
            { { "GET", "/platform/companies/c2/members", std::nullopt } } },
        { "add member", { FakeResponse::json(201, accessJson) },
            [](ProviderContainer &c) -> QCoro::Task<> {
                // Here the order is username, e-mail, display name, role, with the e-mail second,
                // unlike in CompanyDraft. The expected body lists its keys in the same order.
                const MemberDraft draft { QStringLiteral("isoto"), std::nullopt, QStringLiteral("Iker Soto"),
                    QStringLiteral("employee") };
                const TemporaryAccess access = co_await companies(c)->addMember(oddId, draft);
                EXPECT_EQ(access.temporaryPassword, QStringLiteral("Kivo-4821-mnpq"));
            },
            { { "POST", company + "/members",
                R"({"username":"isoto","email":null,"display_name":"Iker Soto","role":"employee"})" } } },
        { "add member with an e-mail", { FakeResponse::json(201, accessJson) },
            [](ProviderContainer &c) -> QCoro::Task<> {
                const MemberDraft draft { QStringLiteral("isoto"), QStringLiteral("iker@rio.es"),
                    QStringLiteral("Iker Soto"), QStringLiteral("manager") };
                co_await companies(c)->addMember(oddId, draft);
            },
            { { "POST", company + "/members",
                R"({"username":"isoto","email":"iker@rio.es","display_name":"Iker Soto","role":"manager"})" } } },
        { "change role", { FakeResponse::json(200, "{}") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                // With the status left unset, the body holds the role alone; a "status":null
                // beside it would fail the byte comparison.
                co_await companies(c)->changeMember(oddId, oddMember, QStringLiteral("manager"));
            },
            { { "PATCH", company + "/members/" + oddMemberSegment, R"({"role":"manager"})" } } },
        { "change status", { FakeResponse::empty(204) },
            [](ProviderContainer &c) -> QCoro::Task<> {
                // The mirror case: no role, so "status" is the one key. The 204 has no body, and
                // the call must finish without trying to read one.
                co_await companies(c)->changeMember(oddId, oddMember, std::nullopt, QStringLiteral("disabled"));
            },
            { { "PATCH", company + "/members/" + oddMemberSegment, R"({"status":"disabled"})" } } },
        { "reset password", { FakeResponse::json(200, accessJson) },
            [](ProviderContainer &c) -> QCoro::Task<> {
                // The request has nothing to say but still carries an empty JSON object, not an
                // empty body.
                const TemporaryAccess access = co_await companies(c)->resetPassword(oddId, oddMember);
                EXPECT_EQ(access.member.id, QStringLiteral("u2"));
            },
            { { "POST", company + "/members/" + oddMemberSegment + "/reset-password", "{}" } } },
        { "upload logo", { FakeResponse::json(200, "{}") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                // The escape \x89 ends at P, which is no hexadecimal digit, so the data starts
                // with the byte 0x89. The multipart body is not compared here;
                // TheLogoGoesAsOneFilePartWithItsNameEscaped looks at its parts.
                co_await companies(c)->uploadLogo(oddId, QStringLiteral("logo \"nuevo\".png"), QByteArray("\x89PNGDATA"));
            },
            { { "POST", company + "/logo", std::nullopt } }, false },
        { "logo", { FakeResponse::text(200, QByteArray("\x89PNG\0\1\2", 7), "image/png") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                const auto logo = co_await companies(c)->logo(oddId);
                // The length 7 is given because the fifth byte is zero: without it the array would
                // end after the first four bytes, and a truncated answer could not be told from a
                // whole one.
                EXPECT_EQ(logo, std::optional<QByteArray>(QByteArray("\x89PNG\0\1\2", 7)));
            },
            { { "GET", company + "/logo", std::nullopt } }, false },
        { "no logo", { FakeResponse::error(404, "logo_not_found", "La empresa no tiene logotipo.") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                // A 404 with the code logo_not_found is an ordinary result, an empty optional.
                // Other failures still throw, as the 403 below shows.
                EXPECT_FALSE(co_await companies(c)->logo(oddId));
            },
            { { "GET", company + "/logo", std::nullopt } }, false },
        { "overview", { FakeResponse::json(200, overviewJson) },
            [](ProviderContainer &c) -> QCoro::Task<> {
                const PlatformOverview o = co_await platformApi(c)->overview();
                // The price stays text, so "9.90" keeps its final zero; the total cost, also a
                // string in the answer, is read as a number.
                EXPECT_EQ(o.plans.at(0).priceUsd, QStringLiteral("9.90"));
                EXPECT_EQ(o.costUsd, 0.0);
            },
            { { "GET", "/platform/ai", std::nullopt } } },
        { "set plan", { FakeResponse::json(200, "{}") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                // The last argument means suspended: false sends "active" and true, in the next
                // entry, sends "suspended".
                co_await platformApi(c)->setPlan(oddId, QStringLiteral("profesional"), false);
            },
            { { "PUT", "/platform/ai/companies/" + oddSegment, R"({"plan":"profesional","status":"active"})" } } },
        { "suspend", { FakeResponse::json(200, "{}") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                co_await platformApi(c)->setPlan(QStringLiteral("c1"), QStringLiteral("basico"), true);
            },
            { { "PUT", "/platform/ai/companies/c1", R"({"plan":"basico","status":"suspended"})" } } },
        { "edit plan", { FakeResponse::json(200, "{}") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                // The expected body follows the order of insertion. An object that sorted its keys
                // would put "active" before "label" and fail.
                Json body = Json::object();
                body["label"] = "Básico";
                body["active"] = true;
                body["price_usd"] = "12.50";
                body["monthly_tokens"] = 500000;
                // The slash in the code must become %2F; sent bare it would split the code into
                // two segments and address another path.
                co_await platformApi(c)->editPlan(QStringLiteral("plan/1 ñ"), std::move(body));
            },
            { { "PUT", "/platform/plans/plan%2F1%20%C3%B1",
                R"({"label":"Básico","active":true,"price_usd":"12.50","monthly_tokens":500000})" } } },
    };
}

class PlatformContract : public SpacesApiTest
{ };

TEST_F(PlatformContract, EveryOperationSendsItsRequestAndReadsItsAnswer)
{
    runContracts(contracts());
}

TEST_F(PlatformContract, TheLogoGoesAsOneFilePartWithItsNameEscaped)
{
    server.enqueue(FakeResponse::json(200, "{}"));
    await(companies(*container)->uploadLogo(QStringLiteral("c1"), QStringLiteral("logo \"nuevo\".png"), "\x89PNGDATA"));
    const RecordedRequest &r = server.last();
    // Just the start is compared, because the part boundary follows it.
    EXPECT_TRUE(r.header("Content-Type").startsWith("multipart/form-data"));
    EXPECT_EQ(r.header("Authorization"), QByteArray("Bearer tok-1"));
    EXPECT_TRUE(r.body.contains("name=\"file\""));
    // A bare quote would end the quoted file name early, so each one travels as %22.
    EXPECT_TRUE(r.body.contains("filename=\"logo %22nuevo%22.png\"")) << r.body.toStdString();
    EXPECT_TRUE(r.body.contains("Content-Type: application/octet-stream"));
    EXPECT_TRUE(r.body.contains("\x89PNGDATA"));

    // The logo request carries the token only, without a JSON content type.
    server.enqueue(FakeResponse::text(200, "PNG", "image/png"));
    await(companies(*container)->logo(QStringLiteral("c1")));
    EXPECT_FALSE(server.last().hasHeader("Content-Type"));
}

TEST_F(PlatformContract, WithoutAStoredTokenNothingIsSent)
{
    runWithoutToken(contracts());
}

TEST_F(PlatformContract, IdsAndCodesThatCannotBeASegmentAreRefusedBeforeSending)
{
    // An empty id would leave an empty segment, and "." and ".." are dot segments that URL
    // normalisation resolves away. Percent-encoding does not help, since a dot needs none, so
    // these ids have to be refused outright.
    for (const QString &id : { QString(), QStringLiteral("."), QStringLiteral("..") }) {
        EXPECT_THROW(await(companies(*container)->members(id)), ApiFailure);
        // The company id is good here and the member id is the bad one: the second segment needs
        // its own check.
        EXPECT_THROW(await(companies(*container)->changeMember(QStringLiteral("c1"), id, QStringLiteral("owner"))), ApiFailure);
        EXPECT_THROW(await(companies(*container)->logo(id)), ApiFailure);
        EXPECT_THROW(await(platformApi(*container)->setPlan(id, QStringLiteral("basico"), false)), ApiFailure);
        EXPECT_THROW(await(platformApi(*container)->editPlan(id, Json::object())), ApiFailure);
    }
    // A failed answer would throw ApiFailure too; the count of zero shows that the refusal came
    // before the network.
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(PlatformContract, ALogoFailureOtherThanNoLogoReachesTheCaller)
{
    server.enqueue(FakeResponse::error(403, "forbidden", "No puedes ver esto."));
    try {
        await(companies(*container)->logo(QStringLiteral("c1")));
        // Reached if the call returns normally. try and catch stand in for EXPECT_THROW because
        // the failure's code is checked as well.
        ADD_FAILURE() << "no failure";
    } catch (const ApiFailure &f) {
        EXPECT_EQ(f.code(), QStringLiteral("forbidden"));
    }

    // No answer within the transfer time (60 s on the manual clock): "server_unavailable".
    server.enqueue(FakeResponse::hanging());
    // Three states: unset while the call runs, an empty string if it returns without a failure,
    // otherwise the failure's code.
    std::optional<QString> code;
    // The closure is a temporary that is gone while the coroutine is still waiting, so nothing is
    // captured. The API pointer is copied into the coroutine's frame through its parameter; code
    // is a reference, so the local above must outlive the task.
    auto waiting = [](std::shared_ptr<CompaniesApi> api, std::optional<QString> &code) -> QCoro::Task<> {
        try {
            co_await api->logo(QStringLiteral("c1"));
            code = QString();
        } catch (const ApiFailure &f) {
            code = f.code();
        }
    }(companies(*container), code);
    // The 403 request counts as the first. Waiting for the second makes sure the request is under
    // way before the clock moves; otherwise the 60 seconds could be measured from a later start.
    ASSERT_TRUE(server.waitForRequests(2));
    scheduler.advance(std::chrono::seconds(59));
    drainEvents();
    EXPECT_FALSE(code) << "still waiting before the 60 s";
    scheduler.advance(std::chrono::seconds(1));
    // The time-out reaches the coroutine through events, so the code is set some turns after the
    // clock has moved.
    ASSERT_TRUE(spinUntil([&] { return code.has_value(); }));
    EXPECT_EQ(*code, QStringLiteral("server_unavailable"));
}

TEST_F(PlatformContract, AnAnswerOfTheWrongShapeFailsTheCall)
{
    // A null where a boolean belongs and an object where an array belongs: either one must fail
    // the whole call with ReadError, rather than give a default value or a shorter list.
    const std::pair<const char *, QByteArray> cases[] = {
        { "has_logo null", R"([{"id":"c1","name":"T","code":"P","members":1,"has_logo":null}])" },
        { "an object for the list", companyJson },
    };
    for (const auto &[name, body] : cases) {
        SCOPED_TRACE(name);
        server.enqueue(FakeResponse::json(200, body));
        EXPECT_THROW(await(companies(*container)->list()), ReadError);
    }
    server.enqueue(FakeResponse::json(201, companyJson)); // no "member" nor password
    const CompanyDraft draft { QStringLiteral("X"), QStringLiteral("xx"), QStringLiteral("X X"), std::nullopt };
    EXPECT_THROW(await(companies(*container)->create(draft)), ReadError);
    // Here the container is wrong: an array instead of an object with the member and the password.
    server.enqueue(FakeResponse::json(200, "[]"));
    EXPECT_THROW(await(companies(*container)->resetPassword(QStringLiteral("c1"), QStringLiteral("u1"))), ReadError);
}

TEST_F(PlatformContract, ProvidersLoadByCompanyAndHoldTheirFailures)
{
    // These answers are tied to their paths instead of being queued, so each provider gets its own
    // whatever the order of loading.
    server.on("GET", "/platform/companies",
        FakeResponse::json(200, R"([{"id":"c1","name":"Panadería Torres","code":"PAN","members":4,"has_logo":true}])"));
    server.on("GET", "/platform/companies/c1/members", FakeResponse::json(200, "[" + memberJson + "]"));
    server.on("GET", "/platform/companies/c2/members", FakeResponse::json(200, "[]"));
    server.on("GET", "/platform/companies/c1/logo", FakeResponse::text(200, "PNG1", "image/png"));
    server.on("GET", "/platform/companies/c2/logo", FakeResponse::error(404, "logo_not_found", "Sin logotipo."));
    server.on("GET", "/platform/companies/c3/logo", FakeResponse::error(503, "server_unavailable", "No disponible."));
    server.on("GET", "/platform/ai", FakeResponse::json(200, overviewJson));

    EXPECT_EQ(settle(platformCompaniesProvider).value().size(), 1u);
    EXPECT_EQ(settle(companyMembersProvider(QStringLiteral("c1"))).value().size(), 1u);
    EXPECT_TRUE(settle(companyMembersProvider(QStringLiteral("c2"))).value().empty());
    EXPECT_EQ(settle(platformCompanyLogoProvider(QStringLiteral("c1"))).value(), std::optional<QByteArray>("PNG1"));
    const auto none = settle(platformCompanyLogoProvider(QStringLiteral("c2")));
    ASSERT_TRUE(none.hasValue()) << "no logo is a value, not a failure";
    EXPECT_FALSE(none.value());
    // The failure is held in the provider's state and read from there, so settle() returns
    // normally.
    EXPECT_EQ(failureCode(settle(platformCompanyLogoProvider(QStringLiteral("c3"))).error()),
        QStringLiteral("server_unavailable"));
    EXPECT_EQ(settle(platformOverviewProvider).value().mode, QStringLiteral("test"));
    // One request for each load: the list, two member lists, three logos and the overview, 1 + 2 +
    // 3 + 1 = 7. A provider that asked twice would show here.
    EXPECT_EQ(server.requestCount(), 7);

    // After the release of what nobody watches, the loaded overview is gone, while the API objects
    // are kept for the next reader.
    container->flushReleases();
    EXPECT_FALSE(container->exists(platformOverviewProvider));
    EXPECT_TRUE(container->exists(companiesApiProvider));
    EXPECT_TRUE(container->exists(platformApiProvider));
}

TEST_F(PlatformContract, TheOverviewStaysWhileItReloads)
{
    server.enqueue(FakeResponse::json(200, overviewJson));
    // The subscription is held to the end of the test so that the provider is not released between
    // the two loads; e refers to its element throughout.
    Subscription s = container->watch(platformOverviewProvider, [](const auto &) {});
    auto &e = container->element(platformOverviewProvider);
    ASSERT_TRUE(spinUntil([&] { return !e.state().isLoading(); }));
    QByteArray production = overviewJson;
    // The quotes are part of the searched text, so it matches the mode's value and nothing else in
    // the JSON.
    production.replace("\"test\"", "\"production\"");
    // The delay holds the second answer back, leaving time to look at the state while the reload
    // is under way.
    server.enqueue(FakeResponse::json(200, production).after(std::chrono::milliseconds(100)));
    container->invalidate(platformOverviewProvider);
    // Loading and having a value are both true at once: until the new answer arrives, readers
    // still see the mode "test".
    EXPECT_TRUE(e.state().isLoading());
    ASSERT_TRUE(e.state().hasValue());
    EXPECT_EQ(e.state().value().mode, QStringLiteral("test"));
    ASSERT_TRUE(spinUntil([&] { return !e.state().isLoading(); }));
    EXPECT_EQ(e.state().value().mode, QStringLiteral("production"));
}

} // namespace
