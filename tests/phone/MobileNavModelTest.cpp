/*
 * Checks the phone's navigation rules on the model alone, with no widget shown. An account decides
 * the tabs and their roots; selections, tab taps and Back then go in, and the model answers with a
 * list of commands for the view to carry out in order. The steps of a scenario share one model, so
 * a step's expected answer depends on the ones before it. The last test passes the model's quick
 * sections to the "Más" page, so that the bar and that page complement each other.
 */
#include "../shell/ShellHarness.h"

#include "features/shell/presentation/MobileMoreScreen.h"
#include "features/shell/presentation/MobileNavModel.h"

#include <gtest/gtest.h>

using namespace kivo;
using namespace kivo::test;
using Kind = MobileNavCommand::Kind;

namespace {

// Gives the bar Inicio, Tareas, Más, so in the scenarios below tab 1 is Tareas and tab 2 is "Más".
Account homeAndTasks()
{
    return shellAccount("Tomás Gil", "member", "company", "owner", { "home", "tasks" }, { "work.assigned" });
}

// quick() holds only the sections with a tab of their own, so "Más" is added here by hand. An
// account with no quick section yields just that one label.
QStringList tabLabels(const MobileNavModel &m)
{
    QStringList out;
    for (ShellSection s : m.quick())
        out << sectionLabel(s);
    return out << QStringLiteral("Más");
}

// One step of a scenario: what happens and what the view is told.
struct Step
{
    // Decides which field is read: id for select, tab for tapTab, neither for back. The tables
    // fill an unused field with nullptr or -1.
    enum Op { select, tapTab, back } op;
    const char *id = nullptr; // the item of a select
    int tab = -1;
    // The complete answer in order; an empty list means that the step must do nothing.
    std::vector<MobileNavCommand> expected;
};

// The defaults suit a command about no tab and no item, such as requestClose. The command keeps
// the address of the item, so requireShellItem has to return a reference to a lasting object.
MobileNavCommand cmd(Kind k, int tab = -1, const char *id = nullptr)
{
    return { k, tab, id ? &requireShellItem(QString::fromLatin1(id)) : nullptr };
}

// Turns commands into text so that a failed comparison is readable. A command of kind 2 on tab 1
// with tasks.done becomes "2@1:tasks.done "; without an item the colon part is left out. Items are
// thus compared by id, and no commands give an empty text.
std::string describe(const std::vector<MobileNavCommand> &cs)
{
    std::string out;
    for (const auto &c : cs)
        out += std::to_string(int(c.kind)) + "@" + std::to_string(c.tab) + (c.item ? ":" + c.item->id.toStdString() : "") + " ";
    return out;
}

} // namespace

TEST(PhoneModel, QuickTabsFollowTheAccount)
{
    const struct
    {
        const char *name;
        Account account;
        QStringList tabs;
        // Root items of the quick tabs only, so this list is one shorter than tabs: "Más" has no
        // root item.
        QStringList roots;
    } cases[] = {
        { "business", ana(), { "Inicio", "Mi negocio", "KIVO Chat", "Más" }, { "home.overview", "business.summary", "chat.main" } },
        { "home and tasks", homeAndTasks(), { "Inicio", "Tareas", "Más" }, { "home.overview", "tasks.all" } },
        { "team and settings only",
            shellAccount("Eva", "member", "company", "owner", { "team", "settings" }, { "team.view" }), { "Más" }, {} },
        { "platform", diego(), { "Inicio", "KIVO Chat", "Plataforma", "Más" }, { "home.overview", "chat.main", "platform.companies" } },
        // First-release: chat and business have nothing visible, tasks comes first.
        { "first release", bruno(), { "Inicio", "Tareas", "Calendario", "Más" }, { "home.overview", "tasks.all", "meetings.calendar" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MobileNavModel m(c.account);
        EXPECT_EQ(tabLabels(m), c.tabs);
        QStringList roots;
        // moreTab() is also the number of quick tabs, because "Más" comes last. For the account
        // with team and settings only it is 0 and the loop doesn't run.
        for (int i = 0; i < m.moreTab(); ++i)
            roots << m.rootItem(i)->id;
        EXPECT_EQ(roots, c.roots);
        EXPECT_EQ(m.shownTab(), 0);
        EXPECT_TRUE(m.visited(0));
        // Only the tab shown at the start counts as visited. The account with "Más" alone has no
        // tab 1, and the answer must still be false.
        EXPECT_FALSE(m.visited(1));
    }
}

// In these scenarios a tasks item becomes the root of the Tareas tab if there is one, after that
// tab's pages are popped; otherwise it is pushed on the shown tab. home.briefing is pushed on the
// shown tab even though home has its own, while home.overview, the root of home, leads back there.
// Selecting the item already on top changes nothing.
TEST(PhoneModel, NavigationBackAndTabTaps)
{
    const struct
    {
        const char *name;
        Account account;
        std::vector<Step> steps;
        // One list per tab, "Más" included, with the lowest page first: tasks.all and then
        // home.briefing on top of it.
        std::vector<QStringList> pages; // each tab's pages at the end
        int shown;
    } cases[] = {
        { "a tasks tile with a tasks tab sets the tab's root and drops its pages", homeAndTasks(),
            {
                { Step::select, "tasks.done", -1, { cmd(Kind::setRoot, 1, "tasks.done"), cmd(Kind::showTab, 1) } },
                { Step::select, "home.briefing", -1, { cmd(Kind::push, 1, "home.briefing") } },
                { Step::tapTab, nullptr, 0, { cmd(Kind::showTab, 0) } },
                { Step::select, "tasks.all", -1,
                    { cmd(Kind::popToRoot, 1), cmd(Kind::setRoot, 1, "tasks.all"), cmd(Kind::showTab, 1) } },
            },
            { {}, {}, {} }, 1 },
        { "without a tasks tab the tile pushes on the shown tab, once", ana(),
            {
                { Step::select, "tasks.all", -1, { cmd(Kind::push, 0, "tasks.all") } },
                { Step::select, "tasks.all", -1, {} },
                { Step::select, "home.briefing", -1, { cmd(Kind::push, 0, "home.briefing") } },
            },
            { { "tasks.all", "home.briefing" }, {}, {}, {} }, 0 },
        { "a tasks item while Tareas has pages pops them", homeAndTasks(),
            {
                { Step::tapTab, nullptr, 1, { cmd(Kind::showTab, 1) } },
                { Step::select, "settings.appearance", -1, { cmd(Kind::push, 1, "settings.appearance") } },
                { Step::select, "tasks.pending", -1,
                    { cmd(Kind::popToRoot, 1), cmd(Kind::setRoot, 1, "tasks.pending"), cmd(Kind::showTab, 1) } },
            },
            { {}, {}, {} }, 1 },
        { "the home tab's root on home pops home's pages", ana(),
            {
                { Step::select, "home.briefing", -1, { cmd(Kind::push, 0, "home.briefing") } },
                { Step::select, "home.overview", -1,
                    { cmd(Kind::popToRoot, 0), cmd(Kind::setRoot, 0, "home.overview"), cmd(Kind::showTab, 0) } },
            },
            { {}, {}, {}, {} }, 0 },
        { "back: a page, then the first tab, then the close request", homeAndTasks(),
            {
                { Step::tapTab, nullptr, 1, { cmd(Kind::showTab, 1) } },
                { Step::select, "home.briefing", -1, { cmd(Kind::push, 1, "home.briefing") } },
                { Step::back, nullptr, -1, { cmd(Kind::pop, 1) } },
                { Step::back, nullptr, -1, { cmd(Kind::showTab, 0) } },
                { Step::back, nullptr, -1, { cmd(Kind::requestClose) } },
            },
            { {}, {}, {} }, 0 },
        { "a tap on the shown tab pops to its root; on another keeps the left tab's pages", homeAndTasks(),
            {
                { Step::select, "home.briefing", -1, { cmd(Kind::push, 0, "home.briefing") } },
                { Step::select, "settings.sounds", -1, { cmd(Kind::push, 0, "settings.sounds") } },
                { Step::tapTab, nullptr, 2, { cmd(Kind::showTab, 2) } },
                { Step::select, "home.briefing", -1, { cmd(Kind::push, 2, "home.briefing") } },
                { Step::tapTab, nullptr, 2, { cmd(Kind::popToRoot, 2) } },
                { Step::tapTab, nullptr, 2, {} },
                { Step::tapTab, nullptr, 0, { cmd(Kind::showTab, 0) } },
            },
            { { "home.briefing", "settings.sounds" }, {}, {} }, 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MobileNavModel m(c.account);
        int n = 0;
        for (const Step &s : c.steps) {
            // Adds the step's index, counted from 0, to a failure message.
            SCOPED_TRACE(n++);
            std::vector<MobileNavCommand> got;
            if (s.op == Step::select) {
                const ShellItem &item = requireShellItem(QString::fromLatin1(s.id));
                // The section is taken from the item itself, so the state handed to the model
                // can't contradict it.
                got = m.navigate(ShellState { sectionOf(item), &item, std::nullopt, false });
            } else if (s.op == Step::tapTab) {
                got = m.selectTab(s.tab);
            } else {
                got = m.back();
            }
            EXPECT_EQ(describe(got), describe(s.expected));
        }
        // The second bound keeps the index inside the expected lists.
        for (int t = 0; t < m.tabCount() && t < int(c.pages.size()); ++t) {
            QStringList pages;
            for (const QString &id : m.pages(t))
                pages << id;
            EXPECT_EQ(pages, c.pages[std::size_t(t)]) << "tab " << t;
        }
        EXPECT_EQ(m.shownTab(), c.shown);
    }
}

TEST(PhoneModel, TheMorePageListsWhatNoQuickTabHas)
{
    const Account a = ana();
    const auto quick = MobileNavModel::quickSectionsFor(a);
    QStringList listed;
    // Whole lists are compared, so the order of groups and of items counts too. home appears with
    // the briefing only, because home.overview is already the root of its tab; business and chat
    // get no group. Items are grouped by section and not by the start of their id:
    // personal.reminders stands under calendar and messages.inbox under team.
    for (const auto &g : MobileMoreScreen::groupsFor(a, quick)) {
        QStringList ids;
        for (const ShellItem *i : g.items)
            ids << i->id;
        listed << sectionName(g.section) + QStringLiteral(": ") + ids.join(QLatin1Char(','));
    }
    EXPECT_EQ(listed,
        (QStringList { "home: home.briefing",
            "tasks: tasks.all,tasks.pending,tasks.done,tasks.priority,tasks.mine,tasks.team,tasks.new",
            "calendar: meetings.calendar,meetings.next,meetings.history,meetings.new,personal.reminders",
            "team: team.members,messages.inbox,messages.unread,team.departments",
            "more: documents.all,projects.all,reports.team,company.profile",
            "settings: settings.assistant,settings.plan,settings.notifications,settings.sounds,settings.profile,settings.appearance" }));
}
