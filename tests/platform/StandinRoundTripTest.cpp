// The platform clients against the stand-in, signed in as the platform administrator: the sample
// companies, people and logos, a creation with its one-time password, the AI overview and its
// changes; anyone else is refused.
#include "personal/SpacesFixture.h"

#include "features/platform/data/CompaniesApi.h"
#include "features/platform/data/PlatformApi.h"

#include <algorithm>

using namespace kivo;
using namespace kivo::test;

namespace {

// Adds nothing to the fixture. It gives these tests a suite name of their own, while container,
// signIn and await come with StandinTest and its header.
class PlatformStandin : public StandinTest
{ };

// Returns a pointer into the caller's list, or null when no company has that name; of two with the
// same name the first wins. The list must outlive the pointer, so a result taken from a temporary
// list can only be tested within the same expression.
const PlatformCompany *named(const std::vector<PlatformCompany> &list, const QString &name)
{
    auto it = std::find_if(list.begin(), list.end(), [&](const PlatformCompany &c) { return c.name == name; });
    return it == list.end() ? nullptr : &*it;
}

TEST_F(PlatformStandin, TheSampleCompaniesPeopleAndLogosRead)
{
    signIn("diego", "diego-demo-2026");
    const auto api = container->read(companiesApiProvider);
    const auto list = await(api->list());
    const PlatformCompany *torres = named(list, QStringLiteral("Panadería Torres"));
    const PlatformCompany *rio = named(list, QStringLiteral("Taller Río"));
    // Stops the test when a sample is missing, because the lines below dereference torres and rio.
    ASSERT_TRUE(torres && rio && named(list, QStringLiteral("Floristería Luna")));
    EXPECT_TRUE(torres->hasLogo);
    EXPECT_FALSE(rio->hasLogo);

    const auto people = await(api->members(torres->id));
    // The count in the company list and the people themselves come from two separate calls, and
    // the two must agree.
    EXPECT_EQ(qint64(people.size()), torres->members);
    EXPECT_TRUE(std::any_of(people.begin(), people.end(), [](const Member &m) { return m.username == QStringLiteral("ana"); }));
    const auto logo = await(api->logo(torres->id));
    ASSERT_TRUE(logo);
    // Compares just the first four bytes of the PNG signature, so the sample picture can be
    // replaced by another PNG without touching the test.
    EXPECT_TRUE(logo->startsWith("\x89PNG"));
    EXPECT_FALSE(await(api->logo(rio->id))) << "no logo, no failure";
}

TEST_F(PlatformStandin, ACreatedCompanyGetsItsPeopleAndLogo)
{
    signIn("diego", "diego-demo-2026");
    const auto api = container->read(companiesApiProvider);
    // Kept in a variable because it is sent twice: the first call creates the company, and the
    // same draft again has to be refused as a duplicate.
    const CompanyDraft draft { QStringLiteral("Ferretería Norte"), QStringLiteral("onorte"), QStringLiteral("Olga Norte"),
        std::nullopt };
    const CreatedCompany made = await(api->create(draft));
    EXPECT_FALSE(made.ownerAccess.temporaryPassword.isEmpty());
    EXPECT_EQ(made.ownerAccess.member.role, QStringLiteral("owner"));
    EXPECT_TRUE(named(await(api->list()), QStringLiteral("Ferretería Norte")));
    EXPECT_EQ(codeOf(api->create(draft)), QStringLiteral("company_exists"));

    const MemberDraft person { QStringLiteral("pvega"), QStringLiteral("pablo@norte.example"), QStringLiteral("Pablo Vega"),
        QStringLiteral("employee") };
    const TemporaryAccess added = await(api->addMember(made.company.id, person));
    await(api->changeMember(made.company.id, added.member.id, QStringLiteral("manager")));
    // No role is passed here, only the new status. The check further down that the role is still
    // manager shows that leaving a value out does not reset it.
    await(api->changeMember(made.company.id, added.member.id, std::nullopt, QStringLiteral("disabled")));
    const auto people = await(api->members(made.company.id));
    ASSERT_EQ(people.size(), 2u);
    // The owner made with the company stands first in the list and the added person second, hence
    // the size of 2 and the index 1.
    EXPECT_EQ(people[1].role, QStringLiteral("manager"));
    EXPECT_FALSE(people[1].active);
    EXPECT_FALSE(await(api->resetPassword(made.company.id, added.member.id)).temporaryPassword.isEmpty());

    // Eight signature bytes and 64 filler bytes: enough to be taken as a PNG here, though it holds
    // no picture. The same 72 bytes must come back from the download.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(64, 'x');
    await(api->uploadLogo(made.company.id, QStringLiteral("norte.png"), png));
    EXPECT_EQ(await(api->logo(made.company.id)), std::optional<QByteArray>(png));

    // Over 500 KB the service refuses, with a message to show.
    const QByteArray big = QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(500 * 1024, 'x');
    try {
        // The signature brings the upload to 512,008 bytes, just over 500 * 1024 = 512,000, so it
        // is the size and not the format that gets refused.
        await(api->uploadLogo(made.company.id, QStringLiteral("grande.png"), big));
        ADD_FAILURE() << "no refusal";
    } catch (const ApiFailure &f) {
        EXPECT_EQ(f.code(), QStringLiteral("logo_too_large"));
        EXPECT_FALSE(f.message().isEmpty());
    }
}

TEST_F(PlatformStandin, TheOverviewReadsAndItsChangesShow)
{
    signIn("diego", "diego-demo-2026");
    const auto api = container->read(platformApiProvider);
    const PlatformOverview o = await(api->overview());
    EXPECT_EQ(o.mode, QStringLiteral("test"));
    EXPECT_TRUE(o.provisionalPlans);
    std::vector<QString> prices;
    for (const PlatformPlan &p : o.plans)
        prices.push_back(p.priceUsd);
    // Prices are compared as text. "10" and "10.0" are both expected, which would fail if reading
    // turned them into numbers and back.
    for (const char *price : { "9.90", "10", "10.0", "0" })
        EXPECT_NE(std::find(prices.begin(), prices.end(), QString::fromLatin1(price)), prices.end()) << price;
    EXPECT_TRUE(std::any_of(o.plans.begin(), o.plans.end(), [](const PlatformPlan &p) { return p.isPersonal(); }));
    EXPECT_FALSE(o.models.empty());
    EXPECT_TRUE(std::any_of(o.companies.begin(), o.companies.end(), [](const CompanyUsage &c) { return c.suspended; }));
    EXPECT_TRUE(std::any_of(o.companies.begin(), o.companies.end(), [](const CompanyUsage &c) {
        return c.isPersonal() && c.name == QStringLiteral("Elena Martín");
    }));
    // One usage row must have an average latency and another must lack it, so that both forms pass
    // through the reader.
    EXPECT_TRUE(std::any_of(o.usageByModel.begin(), o.usageByModel.end(), [](const ModelUsage &u) { return u.avgLatencyMs; }));
    EXPECT_TRUE(std::any_of(o.usageByModel.begin(), o.usageByModel.end(), [](const ModelUsage &u) { return !u.avgLatencyMs; }));

    const CompanyUsage torres = *std::find_if(o.companies.begin(), o.companies.end(),
        [](const CompanyUsage &c) { return c.name == QStringLiteral("Panadería Torres"); });
    await(api->setPlan(torres.id, QStringLiteral("empresa"), true));
    const PlatformOverview after = await(api->overview());
    // The company is looked up by id in a fresh overview, so the check sees what the service kept
    // and not a local copy.
    const CompanyUsage moved = *std::find_if(after.companies.begin(), after.companies.end(),
        [&](const CompanyUsage &c) { return c.id == torres.id; });
    EXPECT_EQ(moved.plan, QStringLiteral("empresa"));
    EXPECT_TRUE(moved.suspended);
    // The id is valid and was accepted a moment ago with another plan, so the refusal comes from
    // giving the personal plan to a company.
    EXPECT_EQ(codeOf(api->setPlan(torres.id, QStringLiteral("personal"), false)), QStringLiteral("invalid_data"));

    Json body = Json::object();
    body["label"] = "Básico ampliado";
    body["active"] = true;
    body["price_usd"] = "12.50";
    body["per_minute"] = 30;
    await(api->editPlan(QStringLiteral("basico"), body));
    const PlatformOverview edited = await(api->overview());
    const PlatformPlan basic = *std::find_if(edited.plans.begin(), edited.plans.end(),
        [](const PlatformPlan &p) { return p.code == QStringLiteral("basico"); });
    EXPECT_EQ(basic.label, QStringLiteral("Básico ampliado"));
    EXPECT_EQ(basic.priceUsd, QStringLiteral("12.50"));
    // The limit is read from raw, the JSON kept with the plan, where the number has to be the 30
    // that was sent.
    EXPECT_EQ(basic.raw.at("per_minute"), 30);
    // The rest of the body was accepted just before, which leaves the fraction as the one reason
    // for the refusal.
    body["per_minute"] = 1.5;
    EXPECT_EQ(codeOf(api->editPlan(QStringLiteral("basico"), body)), QStringLiteral("invalid_data"));
}

TEST_F(PlatformStandin, AnyoneButThePlatformAdministratorIsRefused)
{
    for (const auto &[user, password] : { std::pair { "ana", "ana-demo-2026" }, std::pair { "elena", "elena-demo-2026" } }) {
        SCOPED_TRACE(user);
        signIn(user, password);
        EXPECT_EQ(codeOf(container->read(companiesApiProvider)->list()), QStringLiteral("forbidden"));
        // For the administrator a company without a logo gives an empty answer. Here the call has
        // to fail instead, so that a refusal is not mistaken for a missing logo.
        EXPECT_EQ(codeOf(container->read(companiesApiProvider)->logo(QStringLiteral("co-torres"))), QStringLiteral("forbidden"));
        EXPECT_EQ(codeOf(container->read(platformApiProvider)->overview()), QStringLiteral("forbidden"));
        EXPECT_EQ(codeOf(container->read(platformApiProvider)->setPlan(QStringLiteral("co-rio"), QStringLiteral("basico"), false)),
            QStringLiteral("forbidden"));
        // The body is empty, yet the expected code is forbidden: the caller's rights are judged
        // before the contents of the change.
        EXPECT_EQ(codeOf(container->read(platformApiProvider)->editPlan(QStringLiteral("basico"), Json::object())),
            QStringLiteral("forbidden"));
    }
}

} // namespace
