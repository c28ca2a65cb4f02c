// Which screen each shell item opens, with what, and how a pull runs the rows of the refresh map.
#include "ShellHarness.h"

#include "features/shell/application/ShellReload.h"
#include "features/shell/presentation/PendingSection.h"
#include "features/shell/presentation/ScreenPlaceholder.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>

#include <map>

using namespace kivo;
using namespace kivo::test;

namespace {

// Installs a factory for every screen that records what it was asked to build.
struct RecordingScreens
{
    // One line for each factory call, in call order. The test clears it before each build, so it
    // holds only what that build asked for.
    QStringList built;
    // Walks the alternatives of ScreenArgs by index, so a screen type added to the variant is
    // recorded without a change here.
    RecordingScreens() { installAll(std::make_index_sequence<std::variant_size_v<ScreenArgs>>()); }

    template<std::size_t... I>
    void installAll(std::index_sequence<I...>)
    {
        (install<std::variant_alternative_t<I, ScreenArgs>>(), ...);
    }
    template<typename Args>
    void install()
    {
        // The factory keeps a pointer to this recorder, so it must not be called once the recorder
        // is gone.
        ShellScreens::install<Args>([this](ProviderContainer &, const Args &args, QWidget *parent) -> QWidget * {
            built << describeScreen(ScreenArgs(args));
            auto *w = new QWidget(parent);
            w->setObjectName(QString::fromLatin1(Args::screen));
            return w;
        });
    }
};

// Lists the items section by section in the table's order. The pointers refer to the shell's own
// items and are not the caller's to delete.
std::vector<const ShellItem *> everyItem()
{
    std::vector<const ShellItem *> out;
    for (ShellSection s : allShellSections)
        for (const ShellItem *i : sectionItems(s))
            out.push_back(i);
    return out;
}

} // namespace

// Builds the content of every item against the recorder and compares the arguments each screen
// received, written out by describeScreen, with the table below.
TEST(ShellContentTest, EveryItemBuildsItsScreenWithItsArguments)
{
    ShellHarness h;
    RecordingScreens screens;
    Account a = ana();
    Account personalA = elena();
    // Keyed by item id. The value "pending" is a marker for an item without a screen of its own,
    // not a description. For tasks.team the parts are the view (all), the title (Por equipo) and
    // the grouping (agrupada).
    const std::map<QString, QString> expected {
        { "home.overview", "HomeOverview · Ana Torres" },
        { "home.briefing", "BriefingScreen · empresa" },
        { "chat.main", "AssistantHome · Ana Torres" },
        { "tasks.all", "TasksScreen · all · Todas las tareas · sin agrupar" },
        { "tasks.pending", "TasksScreen · pending · Pendientes · sin agrupar" },
        { "tasks.done", "TasksScreen · completed · Completadas · sin agrupar" },
        { "tasks.priority", "TasksScreen · priority · Prioritarias · sin agrupar" },
        { "tasks.mine", "TasksScreen · mine · Asignadas a mí · sin agrupar" },
        { "tasks.team", "TasksScreen · all · Por equipo · agrupada" },
        { "tasks.new", "TasksScreen · all · Nueva tarea · sin agrupar · con el formulario abierto" },
        { "personal.calendar", "CalendarScreen · calendario" },
        { "personal.study", "CalendarScreen · estudio" },
        { "meetings.calendar", "MeetingsScreen · upcoming · Agenda · agenda" },
        { "meetings.next", "MeetingsScreen · upcoming · Próximas reuniones · lista" },
        { "meetings.history", "MeetingsScreen · past · Historial de reuniones · lista" },
        { "meetings.new", "MeetingsScreen · upcoming · Programar reunión · lista · con el formulario abierto" },
        { "personal.reminders", "RemindersScreen" },
        { "business.summary", "BusinessSummaryScreen" },
        { "business.sales", "SalesScreen" },
        { "business.expenses", "ExpensesScreen" },
        { "business.products", "ProductsScreen" },
        { "team.members", "TeamScreen · Ana Torres" },
        { "messages.inbox", "MessagesScreen · Mensajes · todas" },
        { "messages.unread", "MessagesScreen · Sin leer · sin leer" },
        { "team.departments", "pending" },
        { "personal.notes", "NotesScreen" },
        { "personal.habits", "HabitsScreen" },
        { "personal.goals", "GoalsScreen" },
        { "personal.routines", "RoutinesScreen" },
        { "documents.all", "DocumentsScreen" },
        { "projects.all", "pending" },
        { "reports.team", "TeamReportScreen" },
        { "company.profile", "CompanyScreen" },
        { "platform.companies", "CompaniesScreen" },
        { "platform.ai", "PlatformScreen" },
        { "settings.assistant", "AssistantActionsScreen" },
        { "settings.plan", "MyPlanScreen" },
        { "settings.notifications", "NoticeSettingsScreen · notificaciones" },
        { "settings.sounds", "NoticeSettingsScreen · sonidos" },
        { "settings.profile", "pending" },
        { "settings.appearance", "AppearanceScreen" },
    };
    const auto items = everyItem();
    // The table above also has 41 rows, and at() throws for an id it lacks, so an item added to
    // the shell fails here until it is given a row.
    ASSERT_EQ(items.size(), 41u);
    for (const ShellItem *item : items) {
        SCOPED_TRACE(item->id.toStdString());
        screens.built.clear();
        ShellContent c = shellContentFor(*h.container, *item, a);
        // Owns the widget for this turn; c.widget stays usable until the turn ends.
        std::unique_ptr<QWidget> owned(c.widget);
        EXPECT_EQ(c.key, item->id);
        // The key is kept on the widget too, as a dynamic property, and has to agree with the one
        // returned beside it.
        EXPECT_EQ(c.widget->property(shellContentKeyProperty).toString(), item->id);
        const QString want = expected.at(item->id);
        if (want == QLatin1String("pending")) {
            EXPECT_TRUE(screens.built.isEmpty()) << "a pending item never reaches the table";
            ASSERT_NE(qobject_cast<PendingSection *>(c.widget), nullptr);
        } else {
            // Comparing the whole list also proves that the factory ran once and that no other
            // screen was built.
            EXPECT_EQ(screens.built, QStringList { want });
        }
    }
    // The briefing's flag follows the space.
    screens.built.clear();
    std::unique_ptr<QWidget> briefing(
        shellContentFor(*h.container, requireShellItem(u"home.briefing"), personalA).widget);
    EXPECT_EQ(screens.built, QStringList { "BriefingScreen · personal" });
    EXPECT_EQ(h.server.requestCount(), 0);
}

// Needs a screen table with no factories in it, so every item that is not pending falls back to
// the placeholder.
TEST(ShellContentTest, AScreenNotInstalledIsAPlaceholderThatSendsNothing)
{
    ShellHarness h;
    for (const ShellItem *item : everyItem()) {
        std::unique_ptr<QWidget> w(shellContentFor(*h.container, *item, ana()).widget);
        if (item->pendingIn) {
            auto *pending = qobject_cast<PendingSection *>(w.get());
            ASSERT_NE(pending, nullptr);
            EXPECT_EQ(PendingSection::sentenceFor(*item),
                QStringLiteral("Esta función está pendiente: llegará en ") + *item->pendingIn + ".");
            continue;
        }
        auto *placeholder = qobject_cast<ScreenPlaceholder *>(w.get());
        ASSERT_NE(placeholder, nullptr) << item->id.toStdString();
        // The arguments are dereferenced unchecked: an item that is not pending must have them.
        EXPECT_TRUE(placeholder->description().startsWith(screenName(*screenArgsFor(*item, ana()))));
    }
    std::unique_ptr<QWidget> tasks(shellContentFor(*h.container, requireShellItem(u"tasks.team"), ana()).widget);
    EXPECT_EQ(qobject_cast<ScreenPlaceholder *>(tasks.get())->description(),
        QStringLiteral("TasksScreen · all · Por equipo · agrupada"));
    // Lets queued work run first, so a request posted for a later turn would still be counted.
    drainEvents();
    EXPECT_EQ(h.server.requestCount(), 0);
}

// Follows one row through its life: absent, installed and run, then cleared while a pull made from
// it is still held.
TEST(ShellReloadTest, ARowRunsTheStepsInstalledForIt)
{
    ProviderContainer container;
    int runs = 0;
    EXPECT_FALSE(reloadFor(container, requireShellItem(u"documents.all"), ana())) << "no row, no pull";
    // The row is a function of the account that returns the steps, and each step is a coroutine
    // given the container.
    ShellReloads::install(QStringLiteral("documents.all"), [&runs](const Account &) {
        return std::vector<ReloadStep> { { QStringLiteral("documentsProvider"),
            [&runs](ProviderContainer &) -> QCoro::Task<> {
                ++runs;
                co_return;
            } } };
    });
    auto pull = reloadFor(container, requireShellItem(u"documents.all"), ana());
    ASSERT_TRUE(pull);
    await((*pull)());
    EXPECT_EQ(runs, 1);
    // The held pull looks its row up again when it runs: it now finds none and completes without a
    // step, so runs stays at 1. Clearing also leaves no row behind that refers to the local
    // counter.
    ShellReloads::clear();
    await((*pull)());
    EXPECT_EQ(runs, 1) << "each run reads the rows as they stand";
}
