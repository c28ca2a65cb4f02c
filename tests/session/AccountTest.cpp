/*
 * Checks how an account is read from the service's JSON and what is derived from it: permissions,
 * the role label and the copy made after a password change. The cases start from one small valid
 * object and add, replace or drop a single key, so a failure points at that key. Two kinds of
 * faulty input are kept apart: some optional values fall back to their defaults, while a missing
 * required key or a value of the wrong type raises ReadError. Whole accounts are compared where
 * possible, which also catches a change in a field the case did not mean to touch.
 */
#include "features/auth/domain/Account.h"

#include "core/json/Json.h"
#include "core/json/ReadError.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

// Holds just the four required keys. Adding an optional key here would weaken the defaults test,
// which relies on their absence.
Json base()
{
    return parseJson(
        R"({"id": "u1", "display_name": "Ana", "role": "owner", "must_change_password": false})");
}

// Replaces the key when base() already has it and adds it otherwise, so the same helper serves
// required and optional keys.
Json with(const char *key, Json value)
{
    Json j = base();
    j[key] = std::move(value);
    return j;
}

Json without(const char *key)
{
    Json j = base();
    j.erase(key);
    return j;
}

TEST(AccountTest, MissingOptionalKeysTakeTheirDefaults)
{
    const Account a = Account::fromJson(base());
    EXPECT_EQ(a.id, "u1");
    EXPECT_EQ(a.displayName, "Ana");
    EXPECT_EQ(a.role, "owner");
    EXPECT_FALSE(a.mustChangePassword);
    EXPECT_EQ(a.companyName, std::nullopt);
    EXPECT_EQ(a.space, "company");
    EXPECT_EQ(a.experience, "employee");
    EXPECT_FALSE(a.linked);
    EXPECT_FALSE(a.firstRelease);
    EXPECT_EQ(a.sections, QSet<QString> { "home" });
    EXPECT_TRUE(a.permissions.isEmpty());
    EXPECT_FALSE(a.isPersonal());
}

TEST(AccountTest, ReadsEveryKey)
{
    const Account a = Account::fromJson(parseJson(R"({"id": "u2", "display_name": "Bruno", "role": "manager",
        "must_change_password": true, "company_name": "Panadería", "space": "personal", "linked": true,
        "experience": "platform", "sections": ["home", "tasks", "home"], "permissions": ["tasks.manage"],
        "first_release": true})"));
    EXPECT_TRUE(a.mustChangePassword);
    EXPECT_EQ(a.companyName, QString("Panadería"));
    EXPECT_EQ(a.space, "personal");
    EXPECT_TRUE(a.linked);
    EXPECT_EQ(a.experience, "platform");
    // The input lists "home" twice; as a set it counts once, leaving two sections.
    EXPECT_EQ(a.sections, (QSet<QString> { "home", "tasks" }));
    EXPECT_TRUE(a.can("tasks.manage"));
    EXPECT_FALSE(a.can("team.view"));
    EXPECT_TRUE(a.firstRelease);
    EXPECT_TRUE(a.isPersonal());
}

TEST(AccountTest, NullsAndOddListsGiveTheDefaults)
{
    struct Case
    {
        const char *key;
        Json value;
    };
    // A null, an empty list and, for the two lists, a value that is no list at all must read as if
    // the key were absent. For sections that means { "home" } and not an empty set.
    const std::vector<Case> cases {
        { "company_name", Json() },
        { "space", Json() },
        { "linked", Json() },
        { "experience", Json() },
        { "first_release", Json() },
        { "sections", Json::array() },
        { "sections", Json() },
        { "sections", Json("tasks") },
        { "permissions", Json::array() },
        { "permissions", Json(3) },
    };
    const Account defaults = Account::fromJson(base());
    for (const auto &c : cases)
        EXPECT_EQ(Account::fromJson(with(c.key, c.value)), defaults) << c.key << " " << c.value.dump();
}

TEST(AccountTest, StrictFailures)
{
    // The line between tolerant and strict runs through the lists: sections as plain text falls
    // back to the default, but a real list with one wrong element, such as ["home", 3], throws.
    // Likewise null is accepted for space but not for must_change_password, which is required.
    const std::vector<Json> bad {
        without("id"),
        without("display_name"),
        without("role"),
        without("must_change_password"),
        with("must_change_password", Json()),
        with("id", Json(7)),
        with("sections", parseJson(R"(["home", 3])")),
        with("permissions", parseJson(R"(["a", null])")),
        with("space", Json(1)),
        with("linked", Json("yes")),
        with("first_release", Json(1)),
        with("company_name", Json(false)),
        Json::array(),
        Json(),
    };
    for (const auto &j : bad)
        EXPECT_THROW(Account::fromJson(j), ReadError) << j.dump();
}

TEST(AccountTest, RoleLabels)
{
    struct Case
    {
        const char *space;
        const char *role;
        bool business;
        const char *label;
    };
    // In the personal space the business.manage permission picks the label and the role is
    // ignored, so even superadmin reads "Cuenta personal". In a company the role decides, and an
    // unknown role such as "auditor" is shown as it came.
    const std::vector<Case> cases {
        { "personal", "employee", true, "Emprendedor" },
        { "personal", "superadmin", false, "Cuenta personal" },
        { "company", "superadmin", true, "Superadministrador" },
        { "company", "owner", false, "Dueño de empresa" },
        { "company", "manager", false, "Encargado" },
        { "company", "employee", false, "Empleado" },
        { "company", "auditor", false, "auditor" },
    };
    for (const auto &c : cases) {
        Json j = with("space", c.space);
        j["role"] = c.role;
        if (c.business)
            j["permissions"] = parseJson(R"(["business.manage"])");
        EXPECT_EQ(Account::fromJson(j).roleLabel(), QString::fromUtf8(c.label)) << c.space << " " << c.role;
    }
}

TEST(AccountTest, PasswordChangeEndsFirstRelease)
{
    Json j = with("first_release", true);
    j["must_change_password"] = true;
    // Set to a value other than its default, so that the comparison at the end would notice if the
    // copy lost it.
    j["linked"] = true;
    const Account before = Account::fromJson(j);
    const Account after = before.withPasswordChanged();
    EXPECT_FALSE(after.mustChangePassword);
    EXPECT_FALSE(after.firstRelease);
    Account expected = before;
    expected.mustChangePassword = false;
    expected.firstRelease = false;
    EXPECT_EQ(after, expected);
}

} // namespace
} // namespace kivo
