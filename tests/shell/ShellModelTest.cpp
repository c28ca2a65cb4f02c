// The shell's vocabulary: which sections and items an account sees, the one lookup every surface
// uses, and the controller's transitions.
#include "features/auth/domain/Account.h"
#include "features/shell/application/ShellController.h"
#include "features/shell/domain/ShellCatalogue.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace kivo;

namespace {

// Builds accounts by hand, asks the catalogue what each one sees, then drives the controller and
// reads its state back after each step. Visible sections are flattened to strings such as
// "home:home.overview,home.briefing", so one list comparison covers sections, items and their
// order. Items are compared by address, since a lookup by id must lead to the one catalogue
// constant. The controller tests hold a watch on the provider while they work, because its state
// is released once nobody watches.
Account account(bool firstRelease, QStringList sections, QStringList permissions)
{
    Account a;
    a.firstRelease = firstRelease;
    a.sections = QSet<QString>(sections.begin(), sections.end());
    a.permissions = QSet<QString>(permissions.begin(), permissions.end());
    return a;
}

// Paired with the permission list below, this opens the whole catalogue: what such an account
// still misses is hidden by the first-release flag alone.
const QStringList everySection { "home", "chat", "tasks", "calendar", "business", "team", "more", "platform",
    "settings" };
const QStringList everyPermission { "work.assigned", "tasks.team", "tasks.manage", "personal.tools",
    "business.manage", "team.view", "reports.view", "team.settings", "platform.ai", "plan.manage" };

QStringList ids(const std::vector<const ShellItem *> &items)
{
    QStringList out;
    for (const ShellItem *item : items)
        out << item->id;
    return out;
}

// Keeps catalogue order, so a reordered section or item fails the comparison just as a missing one
// does. A section that was visible with no items would show up as a bare "name:".
QStringList visibleIds(const Account &a)
{
    QStringList out;
    for (ShellSection s : visibleSections(a))
        out << sectionName(s) + ":" + ids(itemsFor(s, a)).join(',');
    return out;
}

} // namespace

TEST(ShellCatalogueTest, HoldsTheFortyOneItemsOnceEach)
{
    // A list keeps duplicates and the set made from it drops them, so 41 in both means that no id
    // stands in two sections or twice in one.
    QStringList all;
    for (ShellSection s : allShellSections)
        all << ids(sectionItems(s));
    EXPECT_EQ(all.size(), 41);
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), 41);
    for (const QString &id : all) {
        const ShellItem *item = shellItem(id);
        ASSERT_NE(item, nullptr) << id.toStdString();
        // Same address, not just same content: the controller and lookup tests below compare item
        // pointers and rely on this.
        EXPECT_EQ(item, &requireShellItem(id)) << "one constant per id";
    }
    // The plain lookup answers an unknown id with null. requireShellItem returns a reference, so
    // the tests use it just for ids known to exist.
    EXPECT_EQ(shellItem(u"tasks.unknown"), nullptr);
    EXPECT_EQ(sectionOf(requireShellItem(u"settings.appearance")), ShellSection::settings);
    EXPECT_EQ(*requireShellItem(u"settings.profile").pendingIn, "una etapa posterior");
}

TEST(ShellCatalogueTest, VisibilityOverFiveAccounts)
{
    struct Case
    {
        const char *name;
        Account account;
        QStringList expected;
    };
    // The flag, the sections and the permissions each narrow the result on their own. The
    // "everything" case shows 2+1+7+7+4+4+8+2+6 = 41 items, the full catalogue; setting the
    // first-release flag on the same lists leaves 22 and drops chat and business altogether.
    // Without permissions 14 remain. The default record sets nothing here and still expects both
    // home items, and an unknown section name is skipped without an error.
    const std::vector<Case> cases {
        { "default record", Account {}, { "home:home.overview,home.briefing" } },
        { "first-release with everything", account(true, everySection, everyPermission),
            { "home:home.overview",
                "tasks:tasks.all,tasks.pending,tasks.done,tasks.priority,tasks.mine,tasks.team,tasks.new",
                "calendar:personal.calendar,personal.study,meetings.calendar,meetings.next,meetings.history,"
                "meetings.new,personal.reminders",
                "team:team.members", "more:documents.all", "platform:platform.companies,platform.ai",
                "settings:settings.notifications,settings.sounds,settings.appearance" } },
        { "not first-release without permissions", account(false, everySection, {}),
            { "home:home.overview,home.briefing", "chat:chat.main",
                "tasks:tasks.all,tasks.pending,tasks.done,tasks.priority", "calendar:personal.reminders",
                "more:documents.all",
                "settings:settings.assistant,settings.notifications,settings.sounds,settings.profile,"
                "settings.appearance" } },
        { "everything", account(false, everySection, everyPermission),
            { "home:home.overview,home.briefing", "chat:chat.main",
                "tasks:tasks.all,tasks.pending,tasks.done,tasks.priority,tasks.mine,tasks.team,tasks.new",
                "calendar:personal.calendar,personal.study,meetings.calendar,meetings.next,meetings.history,"
                "meetings.new,personal.reminders",
                "business:business.summary,business.sales,business.expenses,business.products",
                "team:team.members,messages.inbox,messages.unread,team.departments",
                "more:personal.notes,personal.habits,personal.goals,personal.routines,documents.all,projects.all,"
                "reports.team,company.profile",
                "platform:platform.companies,platform.ai",
                "settings:settings.assistant,settings.plan,settings.notifications,settings.sounds,"
                "settings.profile,settings.appearance" } },
        { "an unknown section name", account(false, { "home", "warehouse" }, everyPermission),
            { "home:home.overview,home.briefing" } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(visibleIds(c.account), c.expected) << c.name;

    // Both limits at once: the section list leaves home alone, and the release flag then takes
    // home.briefing out of it.
    const Account firstRelease = account(true, { "home" }, {});
    EXPECT_EQ(visibleIds(firstRelease), QStringList { "home:home.overview" });
    // A listed section with no visible item is not visible; an unlisted one never is.
    EXPECT_FALSE(sectionVisibleTo(ShellSection::chat, account(true, everySection, everyPermission)));
    // Holding the permissions does not help when the account's section list leaves tasks out.
    EXPECT_FALSE(sectionVisibleTo(ShellSection::tasks, account(false, { "home" }, everyPermission)));
}

TEST(ShellCatalogueTest, ItemsForGivesAFreshList)
{
    const Account a = account(false, everySection, everyPermission);
    // Emptied to show that what a caller does to its list reaches neither the next call nor the
    // catalogue. This account may see all seven task items, so both sizes below must still be 7.
    auto first = itemsFor(ShellSection::tasks, a);
    first.clear();
    EXPECT_EQ(itemsFor(ShellSection::tasks, a).size(), 7u);
    EXPECT_EQ(sectionItems(ShellSection::tasks).size(), 7u);
}

TEST(ShellCatalogueTest, TheLookupTakesTheFirstVisibleSectionHoldingAVisibleItem)
{
    const Account owner = account(false, everySection, everyPermission);
    auto found = locateVisibleItem(owner, u"tasks.mine");
    // Has to stop the test when nothing was found, because the next lines read through the result.
    ASSERT_TRUE(found);
    EXPECT_EQ(found->section, ShellSection::tasks);
    EXPECT_EQ(found->item, &requireShellItem(u"tasks.mine"));

    // Hidden by permission, by release, by an unlisted section, or unknown: nothing.
    EXPECT_FALSE(locateVisibleItem(account(false, everySection, {}), u"tasks.mine"));
    EXPECT_FALSE(locateVisibleItem(account(true, everySection, everyPermission), u"chat.main"));
    EXPECT_FALSE(locateVisibleItem(account(false, { "home" }, everyPermission), u"tasks.all"));
    EXPECT_FALSE(locateVisibleItem(owner, u"no.such"));
}

// GoogleTest builds a new fixture for each test, so each starts with its own container and no
// controller state from the test before.
class ShellControllerTest : public ::testing::Test
{
protected:
    ProviderContainer container;
    const ShellItem &item(const char16_t *id) { return requireShellItem(id); }
};

TEST_F(ShellControllerTest, TransitionsOfTheSelectionAndPanels)
{
    // Declared before the subscription whose callback writes into it, so it is destroyed after it.
    std::vector<ShellState> seen;
    // Besides recording notifications, this watch keeps the controller alive for the whole test;
    // the last test shows the state going once its watch ends.
    auto sub = container.watch(shellControllerProvider, [&](const ShellState &s) { seen.push_back(s); });
    auto shell = container.notifier(shellControllerProvider);

    const ShellState start = container.read(shellControllerProvider);
    EXPECT_EQ(start.section, ShellSection::home);
    EXPECT_EQ(start.item, &item(u"home.overview"));
    EXPECT_FALSE(start.openSection);
    EXPECT_FALSE(start.overview);

    // Reads the state afresh on each call and checks all four fields, so a step that changes one
    // field too many fails as well. The step text tells which transition broke.
    auto expect = [&](ShellSection section, const char16_t *itemId, std::optional<ShellSection> open, bool overview,
                      const char *step) {
        const ShellState s = container.read(shellControllerProvider);
        EXPECT_EQ(s.section, section) << step;
        EXPECT_EQ(s.item, &item(itemId)) << step;
        EXPECT_EQ(s.openSection, open) << step;
        EXPECT_EQ(s.overview, overview) << step;
    };

    // Opening a panel moves the section but leaves the shown item alone: section tasks, item still
    // home.overview.
    shell->toggleSection(ShellSection::tasks);
    expect(ShellSection::tasks, u"home.overview", ShellSection::tasks, false, "no panel → panel");
    shell->toggleSection(ShellSection::team);
    expect(ShellSection::team, u"home.overview", ShellSection::team, false, "panel s → panel t");
    // Toggling the open section closes its panel, yet the section stays on team although the item
    // shown belongs to home.
    shell->toggleSection(ShellSection::team);
    expect(ShellSection::team, u"home.overview", std::nullopt, false, "panel s → closed, section stays");
    // The overview does not keep that leftover team section: it goes back to home, where the shown
    // item lives.
    shell->toggleOverview();
    expect(ShellSection::home, u"home.overview", std::nullopt, true, "overview opens at the shown section");
    shell->toggleSection(ShellSection::calendar);
    expect(ShellSection::calendar, u"home.overview", ShellSection::calendar, false, "overview → panel");
    shell->toggleOverview();
    expect(ShellSection::home, u"home.overview", std::nullopt, true, "panel → overview in one step");
    shell->toggleOverview();
    expect(ShellSection::home, u"home.overview", std::nullopt, false, "overview closes");
    // The settings panel is opened first so that the selection has something to close; section and
    // item then change together.
    shell->toggleSection(ShellSection::settings);
    shell->selectItem(ShellSection::tasks, item(u"tasks.pending"));
    expect(ShellSection::tasks, u"tasks.pending", std::nullopt, false, "select closes the panel");
    shell->toggleSection(ShellSection::team);
    // Unlike toggling the panel shut, closing it restores the section of the shown item, here from
    // team back to tasks.
    shell->closePanel();
    expect(ShellSection::tasks, u"tasks.pending", std::nullopt, false, "close returns to the shown section");

    // The item is already selected and no panel is open, so neither call changes a field; the
    // count must still grow by one for each.
    const std::size_t before = seen.size();
    shell->selectItem(ShellSection::tasks, item(u"tasks.pending"));
    shell->closePanel();
    EXPECT_EQ(seen.size(), before + 2) << "every operation notifies, also when nothing changed";
}

TEST_F(ShellControllerTest, ANewFrameStartsAtTheHomeOverview)
{
    {
        // Lives just as long as the inner block. Its end leaves the controller without a watcher,
        // with tasks.all still selected.
        auto sub = container.watch(shellControllerProvider, [](const ShellState &) {});
        container.notifier(shellControllerProvider)->selectItem(ShellSection::tasks, item(u"tasks.all"));
    }
    // Carries out the pending release, so the next watch has to build a new controller instead of
    // finding the old selection.
    container.flushReleases();
    EXPECT_FALSE(container.exists(shellControllerProvider));
    auto sub = container.watch(shellControllerProvider, [](const ShellState &) {});
    EXPECT_EQ(container.read(shellControllerProvider).item, &item(u"home.overview"));
}
