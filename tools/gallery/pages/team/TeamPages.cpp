/*
 * Takes pictures of the team list, its dialogs, the company form and the team report, each at a
 * wide and a narrow size. Small builders make fixed members, an account and a report, and scene()
 * places them behind the providers as overrides, so the screens read them in their usual way. fill
 * puts a screen in a window, then the clock is advanced and the window captured. A variant gets
 * its own container, so text typed or buttons clicked for one picture do not reach the next.
 */
#include "SceneKit.h"

#include "core/network/ApiFailure.h"
#include "core/widgets/ConfirmDialog.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/KivoTextField.h"
#include "features/team/application/TeamController.h"
#include "features/team/data/TeamReportProvider.h"
#include "features/team/presentation/CompanyScreen.h"
#include "features/team/presentation/MemberFormDialog.h"
#include "features/team/presentation/TeamReportScreen.h"
#include "features/team/presentation/TeamScreen.h"
#include "features/team/presentation/TemporaryPasswordDialog.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using namespace kivo;
using namespace kivo::gallery;
using namespace kivo::gallery::teamwork;
using namespace std::chrono_literals;

namespace {

// The username is the id without its first two characters, so "u-ana" gives "ana"; an id needs
// such a two-character prefix. The name is read as UTF-8 because it may hold accents, while ids
// and roles here are plain ASCII.
Member member(const char *id, const char *name, const char *role, bool active = true, bool locked = false, bool mustChange = false)
{
    Member m;
    m.id = QString::fromLatin1(id);
    m.username = QString::fromLatin1(id).mid(2);
    m.displayName = QString::fromUtf8(name);
    m.role = QString::fromLatin1(role);
    m.active = active;
    m.locked = locked;
    m.mustChangePassword = mustChange;
    return m;
}

TeamData team()
{
    TeamData d;
    // The order matters: the menu picture uses index 4 (Darío) and the password dialog index 2
    // (Carla). New members belong at the end. The last one has a very long name, which tests how a
    // row copes with it.
    d.members = { member("u-ana", "Ana Torres", "owner"), member("u-bruno", "Bruno Díaz", "manager"),
        member("u-carla", "Carla Gómez", "employee"), member("u-fabio", "Fabio Ruiz", "employee", true, true, true),
        member("u-dario", "Darío Gómez", "employee", false, true, true),
        member("u-lucia", "Lucía Fernández de la Vega y Montalbán", "employee", true, false, true) };
    d.canManage = true;
    d.managersCanManageEmployees = true;
    return d;
}

Account ana()
{
    Account a;
    a.id = QStringLiteral("u-ana");
    a.displayName = QStringLiteral("Ana Torres");
    a.role = QStringLiteral("owner");
    a.permissions = { QStringLiteral("team.view"), QStringLiteral("team.settings"), QStringLiteral("reports.view") };
    return a;
}

TeamReport report()
{
    TeamReport r;
    r.members = { { QStringLiteral("Bruno Díaz"), 2, 0, 7 }, { QStringLiteral("Carla Gómez"), 4, 1, 3 },
        { QStringLiteral("Fabio Ruiz"), 1, 1, 0 } };
    // The totals are written by hand and have to match the rows above: 2 + 4 + 1 = 7 pending, 0 +
    // 1 + 1 = 2 overdue and 7 + 3 + 0 = 10 completed. The overdue list has two entries for the
    // same reason.
    r.totalPending = 7;
    r.totalOverdue = 2;
    r.totalCompletedThisMonth = 10;
    r.overdue = { { QStringLiteral("Inventario de la cámara"), QDateTime(QDate(2026, 3, 5), QTime(10, 0)), { QStringLiteral("Carla Gómez") } },
        { QStringLiteral("Revisar el horno dos"), QDateTime(QDate(2026, 12, 12), QTime(9, 0)), {} } };
    return r;
}

std::unique_ptr<ProviderContainer> scene(std::vector<Override> more = {})
{
    // The controller starts with its data already present, so the team does not pass through a
    // loading state. This override is added after the ones the caller gave.
    more.push_back(overrideWith(teamControllerProvider, NotifierProvider<TeamController>::Factory([](Ref &ref) {
        return std::make_shared<TeamController>(ref, TeamController::Value::data(team()));
    })));
    return sceneContainer(std::move(more));
}

} // namespace

KIVO_GALLERY_PAGE("team_screen")
{
    for (const QSize size : { QSize(1200, 760), QSize(390, 760) }) {
        {
            auto c = scene();
            QWidget *w = fill(g, *c, size, new TeamScreen(*c, ana()));
            g.advance(600ms);
            g.capture(QStringLiteral("tags") + widthName(size), w);
        }
        {
            auto c = scene();
            auto *screen = new TeamScreen(*c, ana());
            QWidget *w = fill(g, *c, size, screen);
            g.advance(300ms);
            // The menu of the locked, deactivated employee, drawn into the picture at its place.
            const QRect button = screen->menuButtonRect(4);
            // Made as a child of the captured window, which also owns and deletes it.
            auto *menu = new QMenu(w);
            // A QMenu is normally a popup, a window of its own that a picture of w would leave
            // out. This flag makes it an ordinary child, painted together with the rest.
            menu->setWindowFlags(Qt::Widget);
            for (const MemberAction a : TeamScreen::actionsOf(team().members[4]))
                menu->addAction(TeamScreen::actionLabel(a));
            // The menu has not been shown yet, so style and size are settled here; the next lines
            // need its real width.
            menu->ensurePolished();
            menu->adjustSize();
            QPoint at = screen->list()->viewport()->mapTo(w, button.bottomLeft());
            // Keeps the menu 8 pixels inside the right edge. In a window 390 wide, a menu 200 wide
            // starts at x = 182 at most, even if its button lies further right.
            at.setX(std::min(at.x(), w->width() - menu->width() - 8));
            menu->move(at);
            menu->show();
            menu->raise();
            g.advance(200ms);
            g.capture(QStringLiteral("menu") + widthName(size), w);
        }
        {
            // A manager's view without the setting: no switch.
            auto c = scene();
            // The owner's account, changed to a manager who may only view the team, without the
            // settings and reports permissions.
            Account manager = ana();
            manager.id = QStringLiteral("u-bruno");
            manager.role = QStringLiteral("manager");
            manager.permissions = { QStringLiteral("team.view") };
            QWidget *w = fill(g, *c, size, new TeamScreen(*c, manager));
            g.advance(600ms);
            g.capture(QStringLiteral("manager") + widthName(size), w);
        }
    }
}

KIVO_GALLERY_PAGE("member_dialogs")
{
    for (const QSize size : { QSize(1200, 800), QSize(390, 800) }) {
        for (const bool role : { true, false }) {
            auto c = scene();
            QWidget *w = fill(g, *c, size, new TeamScreen(*c, ana()));
            auto *form = new MemberFormDialog([](MemberDraft) -> QCoro::Task<> { co_await Pending {}; }, role);
            // The task is held and not awaited, so the code goes on to the capture while the
            // dialog is still up.
            auto task = DialogHost::of(w)->show(form, DialogOptions { false });
            g.advance(400ms);
            g.capture((role ? QStringLiteral("form_role") : QStringLiteral("form_no_role")) + widthName(size), w);
        }
        {
            auto c = scene();
            QWidget *w = fill(g, *c, size, new TeamScreen(*c, ana()));
            ConfirmDialog::Texts texts { QStringLiteral("Restablecer contraseña"),
                QStringLiteral("Carla Gómez perderá su contraseña actual y se cerrarán sus sesiones."), QStringLiteral("Cancelar"),
                QStringLiteral("Restablecer"), QSize(120, 44) };
            auto task = ConfirmDialog::ask(w, texts);
            g.advance(400ms);
            g.capture(QStringLiteral("confirm") + widthName(size), w);
        }
        for (const bool copied : { false, true }) {
            auto c = scene();
            QWidget *w = fill(g, *c, size, new TeamScreen(*c, ana()));
            auto *dialog = new TemporaryPasswordDialog(TemporaryAccess { team().members[2], QStringLiteral("Kx7-pq92-Lm") });
            auto task = DialogHost::of(w)->show(dialog, DialogOptions { false });
            g.advance(300ms);
            // Both variants advance 300 and then 200 ms, so their pictures differ only by this
            // click. It comes after the first advance, when the dialog has had time to appear.
            if (copied)
                dialog->copyButton()->click();
            g.advance(200ms);
            g.capture((copied ? QStringLiteral("password_copied") : QStringLiteral("password")) + widthName(size), w);
        }
    }
}

KIVO_GALLERY_PAGE("company_screen")
{
    for (const QSize size : { QSize(1200, 760), QSize(390, 760) }) {
        // Mode 0 shows the loaded form with 12 as its count, mode 1 the same form after saving a
        // blank name, with 1 as its count, and mode 2 the failed load.
        for (const int mode : { 0, 1, 2 }) {
            auto c = scene({ overrideWith(companyProvider, QueryProvider<CompanyProfile>::Factory([mode](Ref) -> QCoro::Task<CompanyProfile> {
                if (mode == 2)
                    throw ApiFailure(QStringLiteral("not_authenticated"), QStringLiteral("Inicia sesión de nuevo."));
                co_return CompanyProfile { QStringLiteral("Panadería Torres"), mode == 0 ? 12 : 1 };
            })) });
            auto *screen = new CompanyScreen(*c);
            QWidget *w = fill(g, *c, size, screen);
            g.advance(400ms);
            // Relies on the 400 ms before it, in which the profile can load and the field appear.
            // The text is three spaces, so it is blank without being an empty string.
            if (mode == 1 && screen->nameField()) {
                screen->nameField()->setText(QStringLiteral("   "));
                screen->saveButton()->click();
            }
            g.advance(300ms);
            g.capture((mode == 0 ? QStringLiteral("form") : mode == 1 ? QStringLiteral("blank") : QStringLiteral("error")) + widthName(size), w);
        }
    }
}

KIVO_GALLERY_PAGE("team_report")
{
    for (const QSize size : { QSize(1200, 760), QSize(390, 760) }) {
        for (const bool late : { true, false }) {
            auto c = scene({ overrideWith(teamReportProvider, QueryProvider<TeamReport>::Factory([late](Ref) -> QCoro::Task<TeamReport> {
                TeamReport r = report();
                // The total and the list are separate fields, so both are cleared to agree with
                // each other.
                if (!late) {
                    r.totalOverdue = 0;
                    r.overdue.clear();
                }
                co_return r;
            })) });
            QWidget *w = fill(g, *c, size, new TeamReportScreen(*c));
            g.advance(600ms);
            g.capture((late ? QStringLiteral("late") : QStringLiteral("on_time")) + widthName(size), w);
        }
    }
}
