/*
 * Connects the shell, which knows a screen only by its argument type, to the widgets of the
 * features. Each entry is a factory that receives the container, the arguments and the parent, and
 * returns a new widget. Screens that need something from their arguments have a factory written
 * out, and the rest share one template. The two functions at the end translate the shell's view
 * words into the features' own enums, so that neither side has to use the other's type.
 */
#include "app/ItemScreens.h"

#include "features/assistant/presentation/AssistantActionsScreen.h"
#include "features/assistant/presentation/AssistantHome.h"
#include "features/assistant/presentation/AssistantHost.h"
#include "features/assistant/presentation/MyPlanScreen.h"
#include "features/assistant/presentation/NoticeSettingsScreen.h"
#include "features/briefing/presentation/BriefingScreen.h"
#include "features/business/presentation/BusinessSummaryScreen.h"
#include "features/business/presentation/ExpensesScreen.h"
#include "features/business/presentation/ProductsScreen.h"
#include "features/business/presentation/SalesScreen.h"
#include "features/documents/presentation/DocumentsScreen.h"
#include "features/home/presentation/HomeScreen.h"
#include "features/home/presentation/HomeScreens.h"
#include "features/meetings/presentation/MeetingsScreen.h"
#include "features/messages/presentation/MessagesScreen.h"
#include "features/personal/presentation/CalendarScreen.h"
#include "features/personal/presentation/GoalsScreen.h"
#include "features/personal/presentation/HabitsScreen.h"
#include "features/personal/presentation/NotesScreen.h"
#include "features/personal/presentation/RemindersScreen.h"
#include "features/personal/presentation/RoutinesScreen.h"
#include "features/platform/presentation/CompaniesScreen.h"
#include "features/platform/presentation/PlatformScreen.h"
#include "features/shell/presentation/ShellScreens.h"
#include "features/tasks/presentation/TasksScreen.h"
#include "features/team/presentation/CompanyScreen.h"
#include "features/team/presentation/TeamReportScreen.h"
#include "features/team/presentation/TeamScreen.h"

namespace kivo {

namespace {

// A screen that takes only the container.
template<typename Args, typename Screen>
void installPlain()
{
    // Args serves only as the key of the entry and its value is ignored. Neither type can be
    // deduced from a call, so both are named at each use, arguments first. Screen must derive from
    // QWidget and be constructible from a container and a parent.
    ShellScreens::install<Args>(
        [](ProviderContainer &c, const Args &, QWidget *parent) -> QWidget * { return new Screen(c, parent); });
}

} // namespace

void installItemScreens()
{
    // The home feature enters its own screens; only what it leaves out is listed here.
    installHomeScreens();
    // This factory goes to the assistant's host and not to the shell's table. The host gets the
    // home screen through a callback, with the account handed over at the time of the call.
    AssistantHost::installFullWindow([](ProviderContainer &c, const Account &a, QWidget *parent) -> QWidget * {
        return new HomeScreen(c, a, parent);
    });
    // Only the field the screen needs is passed on, so the widget does not depend on the shell's
    // argument type.
    ShellScreens::install<BriefingScreenArgs>([](ProviderContainer &c, const BriefingScreenArgs &a, QWidget *parent)
                                                  -> QWidget * { return new BriefingScreen(c, a.personal, parent); });
    ShellScreens::install<AssistantHomeArgs>([](ProviderContainer &c, const AssistantHomeArgs &a, QWidget *parent)
                                                 -> QWidget * { return new AssistantHome(c, a.account, parent); });
    // The view is translated before the screen sees it. The other values go in by position, so a
    // change to the constructor of TasksScreen has to be matched here.
    ShellScreens::install<TasksScreenArgs>([](ProviderContainer &c, const TasksScreenArgs &a, QWidget *parent) -> QWidget * {
        return new TasksScreen(c, a.account, taskViewOf(a.view), a.title, a.grouped, a.openForm, parent);
    });
    ShellScreens::install<CalendarScreenArgs>([](ProviderContainer &c, const CalendarScreenArgs &a, QWidget *parent)
                                                  -> QWidget * { return new CalendarScreen(c, a.study, parent); });
    // Same pattern as for tasks, with the agenda flag in the place of the grouped one.
    ShellScreens::install<MeetingsScreenArgs>([](ProviderContainer &c, const MeetingsScreenArgs &a, QWidget *parent) -> QWidget * {
        return new MeetingsScreen(c, a.account, meetingViewOf(a.view), a.title, a.agenda, a.openForm, parent);
    });
    ShellScreens::install<TeamScreenArgs>([](ProviderContainer &c, const TeamScreenArgs &a, QWidget *parent)
                                              -> QWidget * { return new TeamScreen(c, a.account, parent); });
    ShellScreens::install<MessagesScreenArgs>([](ProviderContainer &c, const MessagesScreenArgs &a, QWidget *parent)
                                                  -> QWidget * { return new MessagesScreen(c, a.title, a.unreadOnly, parent); });
    ShellScreens::install<NoticeSettingsScreenArgs>([](ProviderContainer &c, const NoticeSettingsScreenArgs &a,
                                                        QWidget *parent) -> QWidget * {
        return new NoticeSettingsScreen(c, a.sounds, parent);
    });
    // From here on the argument types carry nothing that the factory reads. A screen that later
    // needs a value from its arguments has to move to a factory of its own, as above.
    installPlain<AssistantActionsScreenArgs, AssistantActionsScreen>();
    installPlain<MyPlanScreenArgs, MyPlanScreen>();
    installPlain<CompanyScreenArgs, CompanyScreen>();
    installPlain<TeamReportScreenArgs, TeamReportScreen>();
    installPlain<RemindersScreenArgs, RemindersScreen>();
    installPlain<BusinessSummaryScreenArgs, BusinessSummaryScreen>();
    installPlain<SalesScreenArgs, SalesScreen>();
    installPlain<ExpensesScreenArgs, ExpensesScreen>();
    installPlain<ProductsScreenArgs, ProductsScreen>();
    installPlain<NotesScreenArgs, NotesScreen>();
    installPlain<HabitsScreenArgs, HabitsScreen>();
    installPlain<GoalsScreenArgs, GoalsScreen>();
    installPlain<RoutinesScreenArgs, RoutinesScreen>();
    installPlain<DocumentsScreenArgs, DocumentsScreen>();
    installPlain<CompaniesScreenArgs, CompaniesScreen>();
    installPlain<PlatformScreenArgs, PlatformScreen>();
}

TaskView taskViewOf(TasksScreenArgs::View view)
{
    using View = TasksScreenArgs::View;
    // There is no default case, so compilers that check switches over enums can warn when a view
    // is added to the shell's enum and not handled here.
    switch (view) {
    case View::all:
        return TaskView::all;
    case View::pending:
        return TaskView::pending;
    case View::completed:
        return TaskView::completed;
    case View::priority:
        return TaskView::priority;
    case View::mine:
        return TaskView::mine;
    }
    // Reached only by a value outside the cases above; it falls back to the full list.
    return TaskView::all;
}

MeetingView meetingViewOf(MeetingsScreenArgs::View view)
{
    // Only past is tested, so any other value gives the upcoming meetings. A view added to the
    // shell's enum would land there without a compiler warning, unlike in the switch above.
    return view == MeetingsScreenArgs::View::past ? MeetingView::past : MeetingView::upcoming;
}

} // namespace kivo
