#pragma once

#include "core/state/ProviderContainer.h"
#include "features/auth/domain/Account.h"
#include "features/shell/domain/ShellCatalogue.h"

#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <variant>

namespace kivo {

// The arguments each item screen is built with. A screen's feature installs its factory once at
// start-up, e.g.
//     ShellScreens::install<TasksScreenArgs>([](ProviderContainer &c, const TasksScreenArgs &a,
//         QWidget *p) -> QWidget * { return new TasksScreen(c, a, p); });
// Until then the item shows a placeholder that names the screen and its arguments.
struct HomeOverviewArgs
{
    static constexpr const char *screen = "HomeOverview";
    Account account;
};
struct BriefingScreenArgs
{
    static constexpr const char *screen = "BriefingScreen";
    bool personal = false;
};
struct AssistantHomeArgs
{
    static constexpr const char *screen = "AssistantHome";
    Account account;
};
// The list views are the shell's own words for them; the app turns them into the feature's.
struct TasksScreenArgs
{
    static constexpr const char *screen = "TasksScreen";
    enum class View { all, pending, completed, priority, mine };
    Account account;
    View view = View::all;
    QString title;
    bool grouped = false;
    bool openForm = false;
};
struct CalendarScreenArgs
{
    static constexpr const char *screen = "CalendarScreen";
    bool study = false;
};
struct MeetingsScreenArgs
{
    static constexpr const char *screen = "MeetingsScreen";
    enum class View { upcoming, past };
    Account account;
    View view = View::upcoming;
    QString title;
    bool agenda = false;
    bool openForm = false;
};
struct TeamScreenArgs
{
    static constexpr const char *screen = "TeamScreen";
    Account account;
};
struct MessagesScreenArgs
{
    static constexpr const char *screen = "MessagesScreen";
    QString title;
    bool unreadOnly = false;
};
struct NoticeSettingsScreenArgs
{
    static constexpr const char *screen = "NoticeSettingsScreen";
    bool sounds = false;
};

#define KIVO_SHELL_SCREEN_WITHOUT_ARGUMENTS(Name)                                                            \
    struct Name##Args                                                                                        \
    {                                                                                                        \
        static constexpr const char *screen = #Name;                                                         \
    };
KIVO_SHELL_SCREEN_WITHOUT_ARGUMENTS(RemindersScreen)
KIVO_SHELL_SCREEN_WITHOUT_ARGUMENTS(BusinessSummaryScreen)
KIVO_SHELL_SCREEN_WITHOUT_ARGUMENTS(SalesScreen)
KIVO_SHELL_SCREEN_WITHOUT_ARGUMENTS(ExpensesScreen)
KIVO_SHELL_SCREEN_WITHOUT_ARGUMENTS(ProductsScreen)
KIVO_SHELL_SCREEN_WITHOUT_ARGUMENTS(NotesScreen)
KIVO_SHELL_SCREEN_WITHOUT_ARGUMENTS(HabitsScreen)
KIVO_SHELL_SCREEN_WITHOUT_ARGUMENTS(GoalsScreen)
KIVO_SHELL_SCREEN_WITHOUT_ARGUMENTS(RoutinesScreen)
KIVO_SHELL_SCREEN_WITHOUT_ARGUMENTS(DocumentsScreen)
KIVO_SHELL_SCREEN_WITHOUT_ARGUMENTS(TeamReportScreen)
KIVO_SHELL_SCREEN_WITHOUT_ARGUMENTS(CompanyScreen)
KIVO_SHELL_SCREEN_WITHOUT_ARGUMENTS(CompaniesScreen)
KIVO_SHELL_SCREEN_WITHOUT_ARGUMENTS(PlatformScreen)
KIVO_SHELL_SCREEN_WITHOUT_ARGUMENTS(AssistantActionsScreen)
KIVO_SHELL_SCREEN_WITHOUT_ARGUMENTS(MyPlanScreen)
KIVO_SHELL_SCREEN_WITHOUT_ARGUMENTS(AppearanceScreen)
#undef KIVO_SHELL_SCREEN_WITHOUT_ARGUMENTS

using ScreenArgs = std::variant<HomeOverviewArgs, BriefingScreenArgs, AssistantHomeArgs, TasksScreenArgs,
    CalendarScreenArgs, MeetingsScreenArgs, TeamScreenArgs, MessagesScreenArgs, NoticeSettingsScreenArgs,
    RemindersScreenArgs, BusinessSummaryScreenArgs, SalesScreenArgs, ExpensesScreenArgs, ProductsScreenArgs,
    NotesScreenArgs, HabitsScreenArgs, GoalsScreenArgs, RoutinesScreenArgs, DocumentsScreenArgs,
    TeamReportScreenArgs, CompanyScreenArgs, CompaniesScreenArgs, PlatformScreenArgs, AssistantActionsScreenArgs,
    MyPlanScreenArgs, AppearanceScreenArgs>;

// The view's name, as the list request says it: "all", "pending", ..., "upcoming", "past".
QString wire(TasksScreenArgs::View view);
QString wire(MeetingsScreenArgs::View view);

// The screen of an item and its arguments; nothing for an item that is not available yet (it opens
// the pending page). An id the table does not know falls back to the assistant's home.
std::optional<ScreenArgs> screenArgsFor(const ShellItem &item, const Account &account);
// "TasksScreen", ...
QString screenName(const ScreenArgs &args);
// The screen and its arguments in one line: "TasksScreen · all · Por equipo · agrupada".
QString describeScreen(const ScreenArgs &args);

// The installed screen factories, one per screen.
class ShellScreens
{
public:
    template<typename Args>
    using Factory = std::function<QWidget *(ProviderContainer &, const Args &, QWidget *parent)>;

    template<typename Args>
    static void install(Factory<Args> factory)
    {
        table()[indexOf<Args>()] = [factory = std::move(factory)](
                                       ProviderContainer &c, const ScreenArgs &args, QWidget *parent) {
            return factory(c, std::get<Args>(args), parent);
        };
    }
    // The installed factory's screen, or nullptr when none is installed.
    static QWidget *build(ProviderContainer &container, const ScreenArgs &args, QWidget *parent);
    // Forgets every factory (tests).
    static void clear();

    using Erased = std::function<QWidget *(ProviderContainer &, const ScreenArgs &, QWidget *)>;
    using Table = std::array<Erased, std::variant_size_v<ScreenArgs>>;
    static Table &table();

private:
    template<typename Args, std::size_t I = 0>
    static constexpr std::size_t indexOf()
    {
        if constexpr (std::is_same_v<std::variant_alternative_t<I, ScreenArgs>, Args>)
            return I;
        else
            return indexOf<Args, I + 1>();
    }
};

// Keeps the factories as they were when it was made, and puts them back when it goes (tests).
class ScopedShellScreens
{
public:
    ScopedShellScreens() : m_saved(ShellScreens::table()) { ShellScreens::clear(); }
    ~ScopedShellScreens() { ShellScreens::table() = m_saved; }
    ScopedShellScreens(const ScopedShellScreens &) = delete;
    ScopedShellScreens &operator=(const ScopedShellScreens &) = delete;

private:
    ShellScreens::Table m_saved;
};

// The view of an item and the key it carries: the item's id. Two items never share a key, so
// switching items replaces the screen, while a rebuild of the same item keeps it.
struct ShellContent
{
    QString key;
    QWidget *widget = nullptr;
};
// Whether a screen that opens a form on arrival ("tasks.new", "meetings.new") opens it this time.
enum class ArrivalForm { open, shut };
ShellContent shellContentFor(ProviderContainer &container, const ShellItem &item, const Account &account,
    QWidget *parent = nullptr, ArrivalForm form = ArrivalForm::open);
// For the shells: open while the selection of item is being made and no screen took its form yet
// (it takes it), shut for a screen built again for a selection already shown.
ArrivalForm arrivalFormFor(ProviderContainer &container, const ShellItem &item);

// The dynamic property that carries the content's key on its widget.
inline constexpr const char *shellContentKeyProperty = "kivoShellKey";

} // namespace kivo
