// The home's tables: which tiles and which line each kind of account gets, and the money format.
#include "HomeHarness.h"

#include "features/business/domain/Money.h"
#include "features/home/domain/HomeTiles.h"

#include <gtest/gtest.h>

using namespace kivo;
using namespace kivo::test;

namespace {

// Joins id and label with "=", so a single list comparison checks which tiles an account gets,
// their Spanish labels and their order.
QStringList ids(const std::vector<HomeTile> &tiles)
{
    QStringList out;
    for (const HomeTile &t : tiles)
        out << t.id + QLatin1Char('=') + t.label;
    return out;
}

// Name, sections and the "work.assigned" permission are the same for every account built here.
// Rows therefore differ just in role, space, experience, the first-release flag and whether
// "business.manage" is granted.
Account kind(const char *role, const char *space, const char *experience, bool firstRelease, bool business)
{
    QStringList permissions { "work.assigned" };
    if (business)
        permissions << "business.manage";
    return homeAccount("Ana", role, space, experience, companySections, permissions, firstRelease);
}

// Several rows satisfy more than one rule on purpose, to pin which rule goes first. A
// first-release personal account that also has a business still gets the personal tiles, so the
// first-release rule has to be tried before the business one.
TEST(HomeTiles, FirstMatchingRuleWins)
{
    const QStringList personal { "tasks.all=Mis tareas", "personal.calendar=Calendario",
        "personal.reminders=Recordatorios", "documents.all=Documentos" };
    const QStringList firstRelease { "tasks.all=Tareas", "meetings.calendar=Calendario", "meetings.next=Reuniones",
        "personal.reminders=Recordatorios", "documents.all=Documentos", "team.members=Equipo" };
    const QStringList business { "business.products=Inventario", "business.expenses=Gastos",
        "business.summary=Ganancias", "tasks.all=Mis tareas" };
    const QStringList owner { "team.members=Equipo", "tasks.all=Tareas", "meetings.calendar=Calendario",
        "meetings.next=Reuniones", "reports.team=Reportes", "settings.appearance=Configuración" };
    const QStringList manager { "tasks.all=Tareas", "meetings.calendar=Calendario", "meetings.next=Reuniones",
        "messages.inbox=Chat interno", "documents.all=Documentos", "settings.appearance=Configuración" };
    const QStringList employee { "tasks.all=Mis tareas", "meetings.calendar=Calendario", "meetings.next=Reuniones",
        "messages.inbox=Chat interno" };
    struct Row
    {
        const char *name;
        Account account;
        QStringList tiles;
        const char *subtitle;
    };
    // Tiles and subtitle are decided apart, so one row can mix two kinds. The superadmin with a
    // business gets the business tiles under the platform's line, and the unknown role gets no
    // tiles but still the employee's line. The owner and manager rows share the experience
    // "owner", so there the role alone tells them apart.
    const Row rows[] = {
        { "first-release personal, even with business", kind("owner", "personal", "personal", true, true), personal,
            "Tu negocio de un vistazo." },
        { "first-release company, any role", kind("employee", "company", "employee", true, false), firstRelease,
            "Estas son tus tareas de hoy." },
        { "first-release business owner", kind("owner", "company", "owner", true, true), firstRelease,
            "Tu negocio de un vistazo." },
        { "business in the personal space", kind("owner", "personal", "personal", false, true), business,
            "Tu negocio de un vistazo." },
        { "personal", kind("owner", "personal", "personal", false, false), personal, "¿En qué puedo ayudarte hoy?" },
        { "owner", kind("owner", "company", "owner", false, false), owner, "Resumen general de tu empresa." },
        { "manager", kind("manager", "company", "owner", false, false), manager, "Gestión operativa de tu equipo." },
        { "employee", kind("employee", "company", "employee", false, false), employee, "Estas son tus tareas de hoy." },
        { "superadmin", kind("superadmin", "company", "platform", false, false), {}, "Panel de la plataforma KIVO BOT." },
        { "platform with business", kind("superadmin", "company", "platform", false, true), business,
            "Panel de la plataforma KIVO BOT." },
        { "unknown role", kind("auditor", "company", "employee", false, false), {}, "Estas son tus tareas de hoy." },
    };
    for (const Row &r : rows) {
        EXPECT_EQ(ids(homeTilesFor(r.account)), r.tiles) << r.name;
        // The expected lines are UTF-8 literals with characters such as "¿" and "ó", so they are
        // decoded explicitly before the comparison.
        EXPECT_EQ(homeSubtitleFor(r.account), QString::fromUtf8(r.subtitle)) << r.name;
    }
}

TEST(HomeTiles, GreetingNameIsTheFirstWord)
{
    // The empty name must come back empty, and the double blank in the last row must not leak into
    // the result.
    const std::pair<const char *, const char *> rows[] = {
        { "Ana Torres", "Ana" },
        { "Ana", "Ana" },
        { "", "" },
        { " Ana", "" }, // the first word is taken before trimming: a leading blank greets "¡Hola, !"
        { "María José  López", "María" },
    };
    for (const auto &[name, first] : rows)
        EXPECT_EQ(greetingNameOf(QString::fromUtf8(name)), QString::fromUtf8(first)) << name;
}

TEST(HomeMoney, TheHomesAmounts)
{
    // Dots group the thousands, a comma starts the two decimals and the sign stays in front.
    // Rounding comes before grouping: 999.999 becomes 1000.00 first and so gains a separator,
    // "1.000,00".
    const std::pair<double, const char *> rows[] = {
        { 0, "0,00" },
        { 12, "12,00" },
        { 1234.5, "1.234,50" },
        { -1234.5, "-1.234,50" },
        { 1234567.891, "1.234.567,89" },
        { 999.999, "1.000,00" },
    };
    for (const auto &[amount, text] : rows)
        EXPECT_EQ(formatMoney(amount), QString::fromUtf8(text)) << amount;
}

} // namespace
