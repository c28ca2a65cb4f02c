/*
 * Holds the fixed table of shell destinations and works out which of them an account may see. The
 * first call that needs an item builds the catalogue, which then owns the items and hands out
 * pointers to them, so callers compare items by address. Visibility is decided per item from its
 * release value and permission, then per section, which the account must also list. shellItem and
 * requireShellItem look an id up without regard to the account, while locateVisibleItem applies
 * both checks.
 */
#include "features/shell/domain/ShellCatalogue.h"

#include "features/auth/domain/Account.h"

#include <QtGlobal>

#include <memory>

namespace kivo {

ShellItem::ShellItem(QString id, QString label, std::optional<QString> pendingIn, std::optional<QString> permission,
                     FirstRelease release)
    : id(std::move(id)), label(std::move(label)), pendingIn(std::move(pendingIn)), permission(std::move(permission)),
      release(release)
{ }

bool ShellItem::inRelease(const Account &account) const
{
    // For a first-release account a phoneOnly item such as chat.main is as hidden as an excluded
    // one; other accounts pass whatever the value.
    return !account.firstRelease || release == FirstRelease::everywhere;
}

bool ShellItem::visibleTo(const Account &account) const
{
    // Both conditions must hold: tasks.all names no permission and needs only the release check,
    // while tasks.new also needs tasks.manage.
    return inRelease(account) && (!permission || account.can(*permission));
}

// Fills the catalogue in its constructor. As the friend of ShellItem it can reach the private
// constructor, which keeps the set of items closed.
struct ShellCatalogueBuilder
{
    struct Row
    {
        ShellSection section;
        const char *id;
        const char *label;
        const char *pendingIn;
        const char *permission;
        FirstRelease release;
    };

    // Each item has its own allocation, so when this vector grows only the owning pointers move
    // and the addresses held in bySection stay valid.
    std::vector<std::unique_ptr<ShellItem>> owned;
    // Indexed by the enum's numeric value, so ShellSection has to count from 0 without gaps and
    // allShellSections has to list every enumerator, as its size sets the bound.
    std::array<std::vector<const ShellItem *>, allShellSections.size()> bySection;

    ShellCatalogueBuilder()
    {
        using S = ShellSection;
        using R = FirstRelease;
        constexpr const char *none = nullptr;
        // Row order is the order within each section and the search order of shellItem, so ids
        // must be unique. The first column places an item, not the prefix of its id:
        // personal.calendar sits in calendar, personal.notes in more. The first row is also the
        // fallback of requireShellItem.
        const Row rows[] = {
            { S::home, "home.overview", "Inicio", none, none, R::everywhere },
            { S::home, "home.briefing", "KIVO Briefing", none, none, R::excluded },
            { S::chat, "chat.main", "Conversación", none, none, R::phoneOnly },
            { S::tasks, "tasks.all", "Todas las tareas", none, none, R::everywhere },
            { S::tasks, "tasks.pending", "Pendientes", none, none, R::everywhere },
            { S::tasks, "tasks.done", "Completadas", none, none, R::everywhere },
            { S::tasks, "tasks.priority", "Prioritarias", none, none, R::everywhere },
            { S::tasks, "tasks.mine", "Asignadas a mí", none, "work.assigned", R::everywhere },
            { S::tasks, "tasks.team", "Por equipo", none, "tasks.team", R::everywhere },
            { S::tasks, "tasks.new", "Nueva tarea", none, "tasks.manage", R::everywhere },
            { S::calendar, "personal.calendar", "Calendario", none, "personal.tools", R::everywhere },
            { S::calendar, "personal.study", "Estudio", none, "personal.tools", R::everywhere },
            { S::calendar, "meetings.calendar", "Agenda", none, "work.assigned", R::everywhere },
            { S::calendar, "meetings.next", "Próximas reuniones", none, "work.assigned", R::everywhere },
            { S::calendar, "meetings.history", "Historial de reuniones", none, "work.assigned", R::everywhere },
            { S::calendar, "meetings.new", "Programar reunión", none, "work.assigned", R::everywhere },
            { S::calendar, "personal.reminders", "Recordatorios", none, none, R::everywhere },
            { S::business, "business.summary", "Resumen", none, "business.manage", R::excluded },
            { S::business, "business.sales", "Ventas", none, "business.manage", R::excluded },
            { S::business, "business.expenses", "Gastos", none, "business.manage", R::excluded },
            { S::business, "business.products", "Productos e inventario", none, "business.manage", R::excluded },
            { S::team, "team.members", "Empleados", none, "team.view", R::everywhere },
            { S::team, "messages.inbox", "Mensajes", none, "work.assigned", R::excluded },
            { S::team, "messages.unread", "Sin leer", none, "work.assigned", R::excluded },
            { S::team, "team.departments", "Departamentos", "una versión posterior", "team.view", R::excluded },
            { S::more, "personal.notes", "Notas", none, "personal.tools", R::excluded },
            { S::more, "personal.habits", "Hábitos", none, "personal.tools", R::excluded },
            { S::more, "personal.goals", "Metas", none, "personal.tools", R::excluded },
            { S::more, "personal.routines", "Rutinas", none, "personal.tools", R::excluded },
            { S::more, "documents.all", "Documentos", none, none, R::everywhere },
            { S::more, "projects.all", "Proyectos", "una versión posterior", "work.assigned", R::excluded },
            { S::more, "reports.team", "Informes del equipo", none, "reports.view", R::excluded },
            { S::more, "company.profile", "Datos de la empresa", none, "team.settings", R::excluded },
            { S::platform, "platform.companies", "Empresas", none, "platform.ai", R::everywhere },
            { S::platform, "platform.ai", "IA y planes", none, "platform.ai", R::everywhere },
            { S::settings, "settings.assistant", "Asistente", none, none, R::phoneOnly },
            { S::settings, "settings.plan", "Mi plan", none, "plan.manage", R::excluded },
            { S::settings, "settings.notifications", "Notificaciones", none, none, R::everywhere },
            { S::settings, "settings.sounds", "Sonidos", none, none, R::everywhere },
            { S::settings, "settings.profile", "Perfil", "una etapa posterior", none, R::excluded },
            { S::settings, "settings.appearance", "Apariencia", none, none, R::everywhere },
        };
        // Turns a null column into nullopt, which visibleTo reads as no permission needed.
        auto optional = [](const char *text) {
            return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
        };
        for (const Row &row : rows) {
            // Plain new, because make_unique is not a friend and could not call the private
            // constructor.
            owned.emplace_back(new ShellItem(QString::fromUtf8(row.id), QString::fromUtf8(row.label),
                optional(row.pendingIn), optional(row.permission), row.release));
            bySection[std::size_t(row.section)].push_back(owned.back().get());
        }
    }
};

namespace {

const ShellCatalogueBuilder &catalogue()
{
    // A local static is built once, on first use and even with several threads, so code that runs
    // during static initialisation can already ask for items.
    static const ShellCatalogueBuilder instance;
    return instance;
}

} // namespace

// sectionVisibleTo matches these names against the account's list, so a changed name hides the
// section from accounts that list the old one.
QString sectionName(ShellSection section)
{
    switch (section) {
    case ShellSection::home: return QStringLiteral("home");
    case ShellSection::chat: return QStringLiteral("chat");
    case ShellSection::tasks: return QStringLiteral("tasks");
    case ShellSection::calendar: return QStringLiteral("calendar");
    case ShellSection::business: return QStringLiteral("business");
    case ShellSection::team: return QStringLiteral("team");
    case ShellSection::more: return QStringLiteral("more");
    case ShellSection::platform: return QStringLiteral("platform");
    case ShellSection::settings: return QStringLiteral("settings");
    }
    // All nine enumerators return above; leaving out a default lets the compiler warn when a new
    // one has no case.
    Q_UNREACHABLE();
}

// Separate from the item labels: the chat section reads KIVO Chat, its single item Conversación.
QString sectionLabel(ShellSection section)
{
    switch (section) {
    case ShellSection::home: return QStringLiteral("Inicio");
    case ShellSection::chat: return QStringLiteral("KIVO Chat");
    case ShellSection::tasks: return QStringLiteral("Tareas");
    case ShellSection::calendar: return QStringLiteral("Calendario");
    case ShellSection::business: return QStringLiteral("Mi negocio");
    case ShellSection::team: return QStringLiteral("Equipo");
    case ShellSection::more: return QStringLiteral("Más herramientas");
    case ShellSection::platform: return QStringLiteral("Plataforma");
    case ShellSection::settings: return QStringLiteral("Configuración");
    }
    Q_UNREACHABLE();
}

QString sectionIcon(ShellSection section)
{
    switch (section) {
    case ShellSection::home: return QStringLiteral("home");
    case ShellSection::chat: return QStringLiteral("forum");
    case ShellSection::tasks: return QStringLiteral("task_alt");
    case ShellSection::calendar: return QStringLiteral("calendar_month");
    case ShellSection::business: return QStringLiteral("storefront");
    case ShellSection::team: return QStringLiteral("groups");
    case ShellSection::more: return QStringLiteral("widgets");
    case ShellSection::platform: return QStringLiteral("admin_panel_settings");
    case ShellSection::settings: return QStringLiteral("settings");
    }
    Q_UNREACHABLE();
}

const std::vector<const ShellItem *> &sectionItems(ShellSection section)
{
    // The reference stays good for the whole run, as the lists do not change once built.
    return catalogue().bySection[std::size_t(section)];
}

std::vector<const ShellItem *> itemsFor(ShellSection section, const Account &account)
{
    std::vector<const ShellItem *> visible;
    // Only the items are checked here, so a section that the account does not list can still give
    // a non-empty result.
    for (const ShellItem *item : sectionItems(section))
        if (item->visibleTo(account))
            visible.push_back(item);
    return visible;
}

bool sectionVisibleTo(ShellSection section, const Account &account)
{
    // An unlisted section stays hidden even if the account could see its items.
    if (!account.sections.contains(sectionName(section)))
        return false;
    // A listed section can still end up hidden: all four business items are excluded, so a
    // first-release account finds none there.
    for (const ShellItem *item : sectionItems(section))
        if (item->visibleTo(account))
            return true;
    return false;
}

std::vector<ShellSection> visibleSections(const Account &account)
{
    std::vector<ShellSection> visible;
    // Walking the fixed array rather than the account's list keeps the order the same for every
    // account and ignores listed names that match no section.
    for (ShellSection section : allShellSections)
        if (sectionVisibleTo(section, account))
            visible.push_back(section);
    return visible;
}

const ShellItem *shellItem(QStringView id)
{
    // The match is exact and case-sensitive, and takes in items the account in use may not see.
    for (const auto &item : catalogue().owned)
        if (item->id == id)
            return item.get();
    return nullptr;
}

const ShellItem &requireShellItem(QStringView id)
{
    const ShellItem *item = shellItem(id);
    // Stops a build with assertions on; with them compiled out, an unknown id yields the first
    // row, home.overview, so the reference still points to an item.
    Q_ASSERT_X(item, "requireShellItem", "an id the catalogue does not have");
    return item ? *item : *catalogue().owned.front();
}

ShellSection sectionOf(const ShellItem &item)
{
    // Comparing addresses is enough, since items cannot be copied and the builder puts each one it
    // makes into a section list.
    for (ShellSection section : allShellSections)
        for (const ShellItem *candidate : sectionItems(section))
            if (candidate == &item)
                return section;
    Q_UNREACHABLE();
}

std::optional<ShellLocation> locateVisibleItem(const Account &account, QStringView id)
{
    for (ShellSection section : allShellSections) {
        // Skips the section whole: personal.reminders needs no permission, yet it is not found
        // when the account does not list calendar.
        if (!sectionVisibleTo(section, account))
            continue;
        for (const ShellItem *item : sectionItems(section))
            if (item->id == id && item->visibleTo(account))
                return ShellLocation { section, item };
    }
    // An unknown id and a hidden item both end here, so the caller cannot tell them apart.
    return std::nullopt;
}

} // namespace kivo
