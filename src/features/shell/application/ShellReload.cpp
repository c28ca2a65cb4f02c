#include "features/shell/application/ShellReload.h"

#include "core/state/RefreshAndWait.h"
#include "features/briefing/data/BriefingApi.h"
#include "features/business/data/BusinessProviders.h"
#include "features/meetings/application/MeetingsController.h"
#include "features/messages/application/ThreadController.h"
#include "features/personal/data/PersonalApi.h"
#include "features/platform/data/CompaniesApi.h"
#include "features/reminders/data/RemindersApi.h"
#include "features/tasks/application/TasksController.h"
#include "features/team/application/TeamController.h"
#include "features/team/data/TeamReportProvider.h"

#include <map>

namespace kivo {

namespace {

std::function<QCoro::Task<>(ProviderContainer &)> &documentsReload()
{
    static std::function<QCoro::Task<>(ProviderContainer &)> reload;
    return reload;
}

template<typename P>
ReloadStep step(const P &provider)
{
    return { QString::fromLatin1(provider.name()),
        [&provider](ProviderContainer &c) { return refreshAndWait(c, provider); } };
}

// Family members are looked up when the pull runs: a member is only good for the current turn.
ReloadStep tasksStep(TaskView view)
{
    return { QStringLiteral("tasksControllerProvider(%1)").arg(wire(view)),
        [view](ProviderContainer &c) { return refreshAndWait(c, tasksControllerProvider(view)); } };
}

ReloadStep meetingsStep(MeetingView view)
{
    return { QStringLiteral("meetingsControllerProvider(%1)").arg(wire(view)),
        [view](ProviderContainer &c) { return refreshAndWait(c, meetingsControllerProvider(view)); } };
}

QCoro::Task<> runDocumentsReload(ProviderContainer &c)
{
    if (const auto &reload = documentsReload())
        co_await reload(c);
}

using Rows = std::map<QString, std::function<std::vector<ReloadStep>(const Account &)>, std::less<>>;

const Rows &rows()
{
    static const Rows table = [] {
        Rows r;
        auto fixed = [&r](std::initializer_list<const char *> ids, std::vector<ReloadStep> steps) {
            for (const char *id : ids)
                r[QString::fromLatin1(id)] = [steps](const Account &) { return steps; };
        };
        r[QStringLiteral("home.overview")] = [](const Account &a) {
            std::vector<ReloadStep> s;
            if (a.experience != QLatin1String("platform"))
                s.push_back(step(taskSummaryProvider));
            if (a.can(QStringLiteral("work.assigned")))
                s.push_back(step(unreadMessagesProvider));
            if (a.can(QStringLiteral("business.manage")))
                s.push_back(step(businessSummaryProvider));
            return s;
        };
        fixed({ "home.briefing" }, { step(briefingProvider) });
        fixed({ "tasks.all", "tasks.team", "tasks.new" }, { tasksStep(TaskView::all) });
        fixed({ "tasks.pending" }, { tasksStep(TaskView::pending) });
        fixed({ "tasks.done" }, { tasksStep(TaskView::completed) });
        fixed({ "tasks.priority" }, { tasksStep(TaskView::priority) });
        fixed({ "tasks.mine" }, { tasksStep(TaskView::mine) });
        fixed({ "meetings.calendar", "meetings.next", "meetings.new" }, { meetingsStep(MeetingView::upcoming) });
        fixed({ "meetings.history" }, { meetingsStep(MeetingView::past) });
        fixed({ "messages.inbox", "messages.unread" }, { step(conversationsProvider) });
        fixed({ "team.members" }, { step(teamControllerProvider) });
        fixed({ "reports.team" }, { step(teamReportProvider) });
        fixed({ "company.profile" }, { step(companyProvider) });
        fixed({ "business.summary" }, { step(businessSummaryProvider) });
        fixed({ "business.sales" }, { step(salesProvider) });
        fixed({ "business.expenses" }, { step(expensesProvider) });
        fixed({ "business.products" }, { step(productsProvider) });
        // The one row whose provider lives outside the features the shell links: see setDocumentsReload.
        fixed({ "documents.all" }, { ReloadStep { QStringLiteral("documentsProvider"), &runDocumentsReload } });
        fixed({ "personal.calendar", "personal.study" }, { step(eventsProvider) });
        fixed({ "personal.reminders" }, { step(remindersProvider) });
        fixed({ "personal.notes" }, { step(notesProvider) });
        fixed({ "personal.habits" }, { step(habitsProvider) });
        fixed({ "personal.goals" }, { step(goalsProvider) });
        fixed({ "personal.routines" }, { step(routinesProvider) });
        fixed({ "platform.companies" }, { step(platformCompaniesProvider) });
        return r;
    }();
    return table;
}

} // namespace

std::optional<std::vector<ReloadStep>> reloadSteps(const ShellItem &item, const Account &account)
{
    const auto it = rows().find(item.id);
    if (it == rows().end())
        return std::nullopt;
    return it->second(account);
}

std::optional<ReloadAction> reloadFor(ProviderContainer &container, const ShellItem &item, const Account &account)
{
    if (!rows().contains(item.id))
        return std::nullopt;
    ProviderContainer *c = &container;
    const ShellItem *shown = &item;
    return ReloadAction([c, shown, account]() -> QCoro::Task<> {
        const auto steps = reloadSteps(*shown, account).value_or(std::vector<ReloadStep> {});
        // Every refresh starts before the first wait, in the listed order.
        std::vector<QCoro::Task<>> running;
        running.reserve(steps.size());
        for (const ReloadStep &s : steps)
            running.push_back(s.run(*c));
        for (auto &t : running) {
            try {
                co_await std::move(t);
            } catch (...) {
                // The provider shows its own failure; a pull never fails.
            }
        }
    });
}

void setDocumentsReload(std::function<QCoro::Task<>(ProviderContainer &)> reload)
{
    documentsReload() = std::move(reload);
}

} // namespace kivo
