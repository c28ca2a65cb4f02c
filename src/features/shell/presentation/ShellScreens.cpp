/*
 * Turns a shell item into the widget shown for it. screenArgsFor looks the item's id up in a fixed
 * table and yields a variant of typed arguments, or nothing for a pending item. shellContentFor
 * then has ShellScreens build the widget through the factory registered for that variant's
 * alternative, and falls back to a placeholder or the pending page. The factory table is shared
 * state: it has to be filled before a real screen can appear, and clear() empties it.
 */
#include "features/shell/presentation/ShellScreens.h"

#include "features/shell/application/ShellController.h"
#include "features/shell/presentation/PendingSection.h"
#include "features/shell/presentation/ScreenPlaceholder.h"

#include <map>

namespace kivo {

namespace {

using Build = std::function<ScreenArgs(const ShellItem &, const Account &)>;

// Maps item ids to functions that make the arguments. Built on the first call and constant
// afterwards; an id entered twice would keep the later entry, since entries are assigned.
const std::map<QString, Build, std::less<>> &screenTable()
{
    static const std::map<QString, Build, std::less<>> table = [] {
        std::map<QString, Build, std::less<>> t;
        using TaskView = TasksScreenArgs::View;
        using MeetingView = MeetingsScreenArgs::View;
        auto tasks = [&t](const char *id, TaskView view, bool grouped, bool openForm) {
            // Captures by copy, because the stored function outlives this helper's parameters. The
            // title comes from the item at call time, not from the table.
            t[QString::fromLatin1(id)] = [=](const ShellItem &i, const Account &a) -> ScreenArgs {
                return TasksScreenArgs { a, view, i.label, grouped, openForm };
            };
        };
        auto meetings = [&t](const char *id, MeetingView view, bool agenda, bool openForm) {
            t[QString::fromLatin1(id)] = [=](const ShellItem &i, const Account &a) -> ScreenArgs {
                return MeetingsScreenArgs { a, view, i.label, agenda, openForm };
            };
        };
        // For screens that need neither item nor account: the same stored arguments are handed out
        // on each call.
        auto plain = [&t](const char *id, ScreenArgs args) {
            t[QString::fromLatin1(id)] = [args](const ShellItem &, const Account &) { return args; };
        };
        t[QStringLiteral("home.overview")] = [](const ShellItem &, const Account &a) -> ScreenArgs {
            return HomeOverviewArgs { a };
        };
        t[QStringLiteral("home.briefing")] = [](const ShellItem &, const Account &a) -> ScreenArgs {
            return BriefingScreenArgs { a.isPersonal() };
        };
        t[QStringLiteral("chat.main")] = [](const ShellItem &, const Account &a) -> ScreenArgs {
            return AssistantHomeArgs { a };
        };
        tasks("tasks.all", TaskView::all, false, false);
        tasks("tasks.pending", TaskView::pending, false, false);
        tasks("tasks.done", TaskView::completed, false, false);
        tasks("tasks.priority", TaskView::priority, false, false);
        tasks("tasks.mine", TaskView::mine, false, false);
        // The team list is the "all" view with grouping on, not a view of its own.
        tasks("tasks.team", TaskView::all, true, false);
        // A new task is the full list with its form open; shellContentFor may shut that form
        // again.
        tasks("tasks.new", TaskView::all, false, true);
        plain("personal.calendar", CalendarScreenArgs { false });
        plain("personal.study", CalendarScreenArgs { true });
        meetings("meetings.calendar", MeetingView::upcoming, true, false);
        meetings("meetings.next", MeetingView::upcoming, false, false);
        meetings("meetings.history", MeetingView::past, false, false);
        meetings("meetings.new", MeetingView::upcoming, false, true);
        plain("personal.reminders", RemindersScreenArgs {});
        plain("business.summary", BusinessSummaryScreenArgs {});
        plain("business.sales", SalesScreenArgs {});
        plain("business.expenses", ExpensesScreenArgs {});
        plain("business.products", ProductsScreenArgs {});
        t[QStringLiteral("team.members")] = [](const ShellItem &, const Account &a) -> ScreenArgs {
            return TeamScreenArgs { a };
        };
        t[QStringLiteral("messages.inbox")] = [](const ShellItem &i, const Account &) -> ScreenArgs {
            return MessagesScreenArgs { i.label, false };
        };
        t[QStringLiteral("messages.unread")] = [](const ShellItem &i, const Account &) -> ScreenArgs {
            return MessagesScreenArgs { i.label, true };
        };
        plain("personal.notes", NotesScreenArgs {});
        plain("personal.habits", HabitsScreenArgs {});
        plain("personal.goals", GoalsScreenArgs {});
        plain("personal.routines", RoutinesScreenArgs {});
        plain("documents.all", DocumentsScreenArgs {});
        plain("reports.team", TeamReportScreenArgs {});
        plain("company.profile", CompanyScreenArgs {});
        plain("platform.companies", CompaniesScreenArgs {});
        plain("platform.ai", PlatformScreenArgs {});
        plain("settings.assistant", AssistantActionsScreenArgs {});
        plain("settings.plan", MyPlanScreenArgs {});
        plain("settings.notifications", NoticeSettingsScreenArgs { false });
        plain("settings.sounds", NoticeSettingsScreenArgs { true });
        plain("settings.appearance", AppearanceScreenArgs {});
        return t;
    }();
    return table;
}

QString yesNo(bool on, const char *yes, const char *no)
{
    return QString::fromUtf8(on ? yes : no);
}

} // namespace

std::optional<ScreenArgs> screenArgsFor(const ShellItem &item, const Account &account)
{
    // Checked before the lookup, so a pending item gets no screen even if the table knows its id.
    if (item.pendingIn)
        return std::nullopt;
    const auto it = screenTable().find(item.id);
    // An id without an entry opens the assistant's home instead of leaving the content empty.
    if (it == screenTable().end())
        return AssistantHomeArgs { account };
    return it->second(item, account);
}

QString wire(TasksScreenArgs::View view)
{
    // The enum's number is the index, so the names must stand in the order View declares them; a
    // new view needs its name at the same position.
    static constexpr std::array names { "all", "pending", "completed", "priority", "mine" };
    return QString::fromLatin1(names[std::size_t(view)]);
}

QString wire(MeetingsScreenArgs::View view)
{
    return view == MeetingsScreenArgs::View::past ? QStringLiteral("past") : QStringLiteral("upcoming");
}

// Works for each alternative through its screen member; one without it would not compile.
QString screenName(const ScreenArgs &args)
{
    return std::visit([](const auto &a) { return QString::fromLatin1(a.screen); }, args);
}

// Joins the screen's name and its main arguments. For "tasks.team" the parts after the name are
// "all", the item's label and "agrupada"; screens with no branch below give their name alone.
QString describeScreen(const ScreenArgs &args)
{
    QStringList parts { screenName(args) };
    std::visit(
        [&parts](const auto &a) {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, HomeOverviewArgs> || std::is_same_v<A, AssistantHomeArgs>
                || std::is_same_v<A, TeamScreenArgs>) {
                parts << a.account.displayName;
            } else if constexpr (std::is_same_v<A, BriefingScreenArgs>) {
                parts << yesNo(a.personal, "personal", "empresa");
            } else if constexpr (std::is_same_v<A, TasksScreenArgs>) {
                parts << wire(a.view) << a.title << yesNo(a.grouped, "agrupada", "sin agrupar");
                if (a.openForm)
                    parts << QStringLiteral("con el formulario abierto");
            } else if constexpr (std::is_same_v<A, CalendarScreenArgs>) {
                parts << yesNo(a.study, "estudio", "calendario");
            } else if constexpr (std::is_same_v<A, MeetingsScreenArgs>) {
                parts << wire(a.view) << a.title << yesNo(a.agenda, "agenda", "lista");
                if (a.openForm)
                    parts << QStringLiteral("con el formulario abierto");
            } else if constexpr (std::is_same_v<A, MessagesScreenArgs>) {
                parts << a.title << yesNo(a.unreadOnly, "sin leer", "todas");
            } else if constexpr (std::is_same_v<A, NoticeSettingsScreenArgs>) {
                parts << yesNo(a.sounds, "sonidos", "notificaciones");
            }
        },
        args);
    return parts.join(QStringLiteral(" · "));
}

// A function static, created on first use, so registration works however early it runs.
ShellScreens::Table &ShellScreens::table()
{
    static Table t;
    return t;
}

// The variant's index picks the factory, so the table's slots follow the order of ScreenArgs'
// alternatives. An empty slot gives null, which shellContentFor answers with a placeholder.
QWidget *ShellScreens::build(ProviderContainer &container, const ScreenArgs &args, QWidget *parent)
{
    const Erased &factory = table()[args.index()];
    return factory ? factory(container, args, parent) : nullptr;
}

void ShellScreens::clear()
{
    table() = Table {};
}

// Without a shell controller in the container nothing can have asked for a form, so the answer is
// shut and the provider is not touched.
ArrivalForm arrivalFormFor(ProviderContainer &container, const ShellItem &item)
{
    if (!container.exists(shellControllerProvider))
        return ArrivalForm::shut;
    return container.notifier(shellControllerProvider)->takeArrivalForm(item) ? ArrivalForm::open : ArrivalForm::shut;
}

ShellContent shellContentFor(
    ProviderContainer &container, const ShellItem &item, const Account &account, QWidget *parent, ArrivalForm form)
{
    QWidget *widget = nullptr;
    if (auto args = screenArgsFor(item, account)) {
        // Done before building and describing, so the placeholder's text drops the open form too.
        // ArrivalForm::open forces nothing: "tasks.new" keeps its form, while "tasks.all" had none
        // to begin with.
        if (form == ArrivalForm::shut) {
            std::visit(
                [](auto &a) {
                    // Only argument types that have an openForm member are changed; the others
                    // pass through untouched.
                    if constexpr (requires { a.openForm; })
                        a.openForm = false;
                },
                *args);
        }
        widget = ShellScreens::build(container, *args, parent);
        if (!widget)
            widget = new ScreenPlaceholder(item.label, describeScreen(*args), parent);
    } else {
        widget = new PendingSection(item, parent);
    }
    // Both branches above leave a widget here, so it can be tagged without a null check; the tag
    // lets the item be told from the widget alone.
    widget->setProperty(shellContentKeyProperty, item.id);
    return { item.id, widget };
}

} // namespace kivo
