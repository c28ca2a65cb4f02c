/*
 * Picks what a home shows for an account: its shortcut tiles, the line under the greeting and the
 * short name used in it. The tile lists are function-local statics built on first use, so the
 * references handed out stay valid for the rest of the program and callers need not copy them.
 * Both choosers are chains of early returns, so moving a test changes the result for accounts that
 * satisfy more than one.
 */
#include "features/home/domain/HomeTiles.h"

#include "features/auth/domain/Account.h"

namespace kivo {

namespace {

// The label is read as UTF-8 because it may hold accents, as in "Configuración"; read as Latin-1
// it would come out garbled. The id and the icon are plain ASCII names.
HomeTile tile(const char *id, const char *label, const char *icon)
{
    return { QString::fromLatin1(id), QString::fromUtf8(label), QString::fromLatin1(icon) };
}

const std::vector<HomeTile> &personalTiles()
{
    static const std::vector<HomeTile> t { tile("tasks.all", "Mis tareas", "checklist"),
        tile("personal.calendar", "Calendario", "calendar_month"),
        tile("personal.reminders", "Recordatorios", "notifications"),
        tile("documents.all", "Documentos", "description") };
    return t;
}

const std::vector<HomeTile> &firstReleaseTiles()
{
    static const std::vector<HomeTile> t { tile("tasks.all", "Tareas", "checklist"),
        tile("meetings.calendar", "Calendario", "calendar_month"), tile("meetings.next", "Reuniones", "videocam"),
        tile("personal.reminders", "Recordatorios", "notifications"),
        tile("documents.all", "Documentos", "description"), tile("team.members", "Equipo", "groups") };
    return t;
}

const std::vector<HomeTile> &businessTiles()
{
    static const std::vector<HomeTile> t { tile("business.products", "Inventario", "inventory_2"),
        tile("business.expenses", "Gastos", "payments"), tile("business.summary", "Ganancias", "savings"),
        tile("tasks.all", "Mis tareas", "checklist") };
    return t;
}

const std::vector<HomeTile> &ownerTiles()
{
    static const std::vector<HomeTile> t { tile("team.members", "Equipo", "groups"),
        tile("tasks.all", "Tareas", "checklist"), tile("meetings.calendar", "Calendario", "calendar_month"),
        tile("meetings.next", "Reuniones", "videocam"), tile("reports.team", "Reportes", "bar_chart"),
        tile("settings.appearance", "Configuración", "settings") };
    return t;
}

const std::vector<HomeTile> &managerTiles()
{
    static const std::vector<HomeTile> t { tile("tasks.all", "Tareas", "checklist"),
        tile("meetings.calendar", "Calendario", "calendar_month"), tile("meetings.next", "Reuniones", "videocam"),
        tile("messages.inbox", "Chat interno", "forum"), tile("documents.all", "Documentos", "description"),
        tile("settings.appearance", "Configuración", "settings") };
    return t;
}

const std::vector<HomeTile> &employeeTiles()
{
    static const std::vector<HomeTile> t { tile("tasks.all", "Mis tareas", "checklist"),
        tile("meetings.calendar", "Calendario", "calendar_month"), tile("meetings.next", "Reuniones", "videocam"),
        tile("messages.inbox", "Chat interno", "forum") };
    return t;
}

} // namespace

const std::vector<HomeTile> &homeTilesFor(const Account &account)
{
    // The result is a reference, so the empty answer also needs static storage; a local vector
    // would dangle.
    static const std::vector<HomeTile> none;
    // Tested before the permission, so a first-release account gets no business tiles even when it
    // can do "business.manage".
    if (account.firstRelease)
        return account.isPersonal() ? personalTiles() : firstReleaseTiles();
    // Goes before the personal test: a personal account with this permission gets the business
    // tiles.
    if (account.can(QStringLiteral("business.manage")))
        return businessTiles();
    if (account.isPersonal())
        return personalTiles();
    if (account.role == QLatin1String("owner"))
        return ownerTiles();
    if (account.role == QLatin1String("manager"))
        return managerTiles();
    if (account.role == QLatin1String("employee"))
        return employeeTiles();
    // Reached by a company account whose role is none of the three above; its home has no tiles.
    return none;
}

QString homeSubtitleFor(const Account &account)
{
    // The release flag plays no part in the subtitle, and the platform experience is tested ahead
    // of permission, kind and role.
    if (account.experience == QLatin1String("platform"))
        return QStringLiteral("Panel de la plataforma KIVO BOT.");
    if (account.can(QStringLiteral("business.manage")))
        return QStringLiteral("Tu negocio de un vistazo.");
    if (account.isPersonal())
        return QStringLiteral("¿En qué puedo ayudarte hoy?");
    if (account.role == QLatin1String("owner"))
        return QStringLiteral("Resumen general de tu empresa.");
    if (account.role == QLatin1String("manager"))
        return QStringLiteral("Gestión operativa de tu equipo.");
    // Serves the employee role and also every role not named above.
    return QStringLiteral("Estas son tus tareas de hoy.");
}

QString greetingNameOf(const QString &displayName)
{
    // "Ana María" has its blank at index 3, so the first three characters, "Ana", are kept.
    // Without a blank indexOf gives -1 and the name is returned whole, an empty one included.
    const qsizetype blank = displayName.indexOf(QLatin1Char(' '));
    return blank < 0 ? displayName : displayName.left(blank);
}

} // namespace kivo
