/*
 * Fills the shell's reload table with rows that pair an item id with a function from the account
 * to a list of steps. Most rows ignore the account and return a fixed list; the home overview
 * picks its steps by what the account may do. Steps for tasks and meetings are put together here
 * because their providers take a view, while the others come straight from reloadStep.
 */
#include "app/ItemReloads.h"

#include "features/briefing/data/BriefingApi.h"
#include "features/business/data/BusinessProviders.h"
#include "features/documents/data/DocumentsApi.h"
#include "features/meetings/application/MeetingsController.h"
#include "features/messages/application/ThreadController.h"
#include "features/personal/data/PersonalApi.h"
#include "features/platform/data/CompaniesApi.h"
#include "features/reminders/data/RemindersApi.h"
#include "features/shell/application/ShellReload.h"
#include "features/tasks/application/TasksController.h"
#include "features/team/application/TeamController.h"
#include "features/team/data/TeamReportProvider.h"

namespace kivo {

namespace {

// Family members are looked up when the pull runs: a member is only good for the current turn.
ReloadStep tasksStep(TaskView view)
{
    // The label carries the view's wire word, so the steps of two views can be told apart. The
    // closure holds only the view and returns the refresh, which lets the caller wait for it.
    return { QStringLiteral("tasksControllerProvider(%1)").arg(wire(view)),
        [view](ProviderContainer &c) { return refreshAndWait(c, tasksControllerProvider(view)); } };
}

ReloadStep meetingsStep(MeetingView view)
{
    return { QStringLiteral("meetingsControllerProvider(%1)").arg(wire(view)),
        [view](ProviderContainer &c) { return refreshAndWait(c, meetingsControllerProvider(view)); } };
}

// Rows whose steps do not depend on the account.
void fixed(std::initializer_list<const char *> ids, const std::vector<ReloadStep> &steps)
{
    // Each id gets its own closure with a copy of the steps, because the caller's list is a
    // temporary that is gone after the call.
    for (const char *id : ids)
        ShellReloads::install(QString::fromLatin1(id), [steps](const Account &) { return steps; });
}

} // namespace

void installItemReloads()
{
    ShellReloads::install(QStringLiteral("home.overview"), [](const Account &a) {
        // Worked out on each call from the account passed in. The three tests are independent: a
        // platform account with neither permission gets an empty list, and an account of another
        // experience with both permissions gets three steps.
        std::vector<ReloadStep> s;
        if (a.experience != QLatin1String("platform"))
            s.push_back(reloadStep(taskSummaryProvider));
        if (a.can(QStringLiteral("work.assigned")))
            s.push_back(reloadStep(unreadMessagesProvider));
        if (a.can(QStringLiteral("business.manage")))
            s.push_back(reloadStep(businessSummaryProvider));
        return s;
    });
    fixed({ "home.briefing" }, { reloadStep(briefingProvider) });
    // The three ids share the step of the full view, so a pull on any of them refreshes the same
    // family member.
    fixed({ "tasks.all", "tasks.team", "tasks.new" }, { tasksStep(TaskView::all) });
    fixed({ "tasks.pending" }, { tasksStep(TaskView::pending) });
    fixed({ "tasks.done" }, { tasksStep(TaskView::completed) });
    fixed({ "tasks.priority" }, { tasksStep(TaskView::priority) });
    fixed({ "tasks.mine" }, { tasksStep(TaskView::mine) });
    fixed({ "meetings.calendar", "meetings.next", "meetings.new" }, { meetingsStep(MeetingView::upcoming) });
    fixed({ "meetings.history" }, { meetingsStep(MeetingView::past) });
    // Both ids reload the same conversations provider; the unread item has no provider of its own
    // here.
    fixed({ "messages.inbox", "messages.unread" }, { reloadStep(conversationsProvider) });
    fixed({ "team.members" }, { reloadStep(teamControllerProvider) });
    fixed({ "reports.team" }, { reloadStep(teamReportProvider) });
    fixed({ "company.profile" }, { reloadStep(companyProvider) });
    fixed({ "business.summary" }, { reloadStep(businessSummaryProvider) });
    fixed({ "business.sales" }, { reloadStep(salesProvider) });
    fixed({ "business.expenses" }, { reloadStep(expensesProvider) });
    fixed({ "business.products" }, { reloadStep(productsProvider) });
    fixed({ "documents.all" }, { reloadStep(documentsProvider) });
    fixed({ "personal.calendar", "personal.study" }, { reloadStep(eventsProvider) });
    fixed({ "personal.reminders" }, { reloadStep(remindersProvider) });
    fixed({ "personal.notes" }, { reloadStep(notesProvider) });
    fixed({ "personal.habits" }, { reloadStep(habitsProvider) });
    fixed({ "personal.goals" }, { reloadStep(goalsProvider) });
    fixed({ "personal.routines" }, { reloadStep(routinesProvider) });
    fixed({ "platform.companies" }, { reloadStep(platformCompaniesProvider) });
}

} // namespace kivo
