/*
 * Captures the companies list, a company's detail and the dialogs around them, at a wide and a
 * narrow size. Data comes from provider overrides: scene() takes the factory for the list and adds
 * fixed logos and members, so a page chooses between a filled, an empty and a failed list by
 * passing a different factory. Each picture gets its own container and window, which keeps one
 * state from leaking into the next. Dialog pages first show the dialog, then fill fields and click
 * its button, and let time pass before the capture.
 */
#include "PlatformScene.h"

#include "core/network/ApiFailure.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/KivoTextField.h"
#include "features/platform/data/CompaniesApi.h"
#include "features/platform/presentation/CompaniesScreen.h"
#include "features/platform/presentation/CompanyDetailScreen.h"
#include "features/platform/presentation/CompanyFormDialog.h"
#include "features/team/presentation/MemberFormDialog.h"
#include "features/team/presentation/TemporaryPasswordDialog.h"

#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>

using namespace kivo;
using namespace kivo::gallery;
using namespace std::chrono_literals;

namespace {

// The third field is the id in capitals, so "pan-torres" gives "PAN-TORRES". The values are
// matched to the struct by position, so a change in its field order must be followed here.
PlatformCompany sample(const char *id, const char *name, qint64 members)
{
    return { QString::fromLatin1(id), QString::fromUtf8(name), QString::fromLatin1(id).toUpper(), members, false };
}

// The rows cover different layouts: no members, a single one, a name too long for a narrow row,
// and one that starts with an accented capital. The first entry matters to other code, as the
// detail capture opens index 0 and the logo override matches its id.
std::vector<PlatformCompany> companies()
{
    return { sample("pan-torres", "Panadería Torres", 4), sample("taller-rio", "Taller Río", 1),
        sample("flor-luna", "Floristería Luna", 0), sample("ferre-norte", "Ferretería Norte y Suministros Industriales del Valle", 27),
        sample("cafe", "Émile Café", 3) };
}

// A drawn logo: a warm gradient with a loaf-like shape.
QByteArray drawnLogo()
{
    QImage image(128, 128, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is cleared first; the area outside the rounded
    // corners then stays transparent, and PNG keeps that alpha.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 128, 128);
    g.setColorAt(0, QColor(0xF5, 0x9E, 0x0B));
    g.setColorAt(1, QColor(0xB4, 0x53, 0x09));
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0, 0, 128, 128), 28, 28);
    p.setBrush(QColor(0xFF, 0xF7, 0xED));
    // Centred across the width, with 22 + 84 + 22 = 128, and set slightly low: its middle is at y
    // 68, against 64 for the image.
    p.drawEllipse(QRectF(22, 40, 84, 56));
    // Painting is finished before the image is read for saving.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes straight into bytes, so the PNG is made in memory without a file.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Three active members with different roles and one inactive employee. The password dialog takes
// index 2, Carla, so keep the order or change that index too.
std::vector<Member> people()
{
    const auto m = [](const char *id, const char *name, const char *role, bool active) {
        Member x;
        x.id = QString::fromLatin1(id);
        x.username = QString::fromLatin1(id);
        x.displayName = QString::fromUtf8(name);
        x.role = QString::fromLatin1(role);
        x.active = active;
        return x;
    };
    return { m("ana", "Ana Torres", "owner", true), m("bruno", "Bruno Díaz", "manager", true),
        m("carla", "Carla Ruiz", "employee", true), m("dario", "Darío Gómez", "employee", false) };
}

// Just the list varies between callers. The member override ignores the company id and gives the
// same four people for any company.
std::unique_ptr<ProviderContainer> scene(QueryProvider<std::vector<PlatformCompany>>::Factory list)
{
    return platformContainer({
        overrideWith(platformCompaniesProvider, std::move(list)),
        overrideFamily(platformCompanyLogoProvider,
            std::function<QCoro::Task<std::optional<QByteArray>>(Ref, QString)>(
                [](Ref, QString id) -> QCoro::Task<std::optional<QByteArray>> {
                    // One company has a logo and the others answer with nullopt, so a single list
                    // shows both kinds of row.
                    if (id == QLatin1String("pan-torres"))
                        co_return drawnLogo();
                    co_return std::nullopt;
                })),
        overrideFamily(companyMembersProvider,
            std::function<QCoro::Task<std::vector<Member>>(Ref, QString)>(
                [](Ref, QString) -> QCoro::Task<std::vector<Member>> { co_return people(); })),
    });
}

// Wraps ready data in a task. The vector is taken by value so that it lives in the coroutine's own
// frame and doesn't depend on the caller's temporary.
QCoro::Task<std::vector<PlatformCompany>> value(std::vector<PlatformCompany> v)
{
    co_return v;
}

} // namespace

KIVO_GALLERY_PAGE("platform_companies")
{
    // Both sizes use the same capture names, so widthName(size) is appended to tell them apart.
    for (const QSize size : { QSize(1200, 760), QSize(390, 760) }) {
        const struct
        {
            const char *name;
            QueryProvider<std::vector<PlatformCompany>>::Factory list;
        } states[] = {
            { "list", [](Ref) { return value(companies()); } },
            { "empty", [](Ref) { return value({}); } },
            { "failed",
                [](Ref) -> QCoro::Task<std::vector<PlatformCompany>> {
                    throw ApiFailure(QStringLiteral("forbidden"), QStringLiteral("No tienes acceso a esta sección."));
                    // Not reached, but the keyword makes this lambda a coroutine. The exception
                    // above is then carried by the task and appears when it is awaited, instead of
                    // being thrown at the call.
                    co_return {};
                } },
        };
        // On the page's ground, as the shell shows them: it shows around the cards.
        for (const auto &s : states) {
            auto c = scene(s.list);
            QWidget *w = fillWindow(g, *c, size, new PageGround(new CompaniesScreen(*c)));
            g.advance(400ms);
            g.capture(QString::fromLatin1(s.name) + widthName(size), w);
        }
        {
            auto c = scene([](Ref) { return value(companies()); });
            auto *screen = new CompaniesScreen(*c);
            QWidget *w = fillWindow(g, *c, size, new PageGround(screen));
            // Time passes with the list on screen before a company is opened over it.
            g.advance(100ms);
            // Index 0 is Panadería Torres, the company with a logo, so the detail has both a
            // picture and members to show.
            screen->open(companies()[0]);
            g.advance(400ms);
            g.capture(QStringLiteral("detail") + widthName(size), w);
        }
    }
}

KIVO_GALLERY_PAGE("platform_company_dialogs")
{
    for (const QSize size : { QSize(1200, 800), QSize(390, 800) }) {
        const struct
        {
            const char *name;
            int mode; // 0 empty, 1 messages, 2 refused, 3 creating
        } states[] = { { "new", 0 }, { "new_messages", 1 }, { "new_refused", 2 }, { "new_creating", 3 } };
        for (const auto &s : states) {
            auto c = scene([](Ref) { return value(companies()); });
            QWidget *w = fillWindow(g, *c, size, new CompaniesScreen(*c));
            // Mode 2 is refused at once; the others wait on Never, which holds the form in its
            // creating state for mode 3. The mode lives in the closure and not in the coroutine's
            // frame, so it is read before the first wait. The final throw closes the path without
            // having to make up a CreatedCompany.
            CompanyFormDialog::Create create = [mode = s.mode](CompanyDraft) -> QCoro::Task<CreatedCompany> {
                if (mode == 2)
                    throw ApiFailure(QStringLiteral("username_taken"), QStringLiteral("Ese usuario ya existe. Elige otro."));
                co_await Never {};
                throw ApiFailure::serverUnavailable();
            };
            auto *dialog = new CompanyFormDialog(create);
            auto task = DialogHost::of(w)->show(dialog, DialogOptions { false });
            g.advance(300ms);
            // Both name fields stay blank, the username contains a space and the email has no dot
            // after the @, so one click gives the form several things to report.
            if (s.mode == 1) {
                dialog->ownerUsernameField()->setText(QStringLiteral("a b"));
                dialog->ownerEmailField()->setText(QStringLiteral("nora@correo"));
                dialog->createButton()->click();
            } else if (s.mode >= 2) {
                // Modes 2 and 3 enter identical values; the difference between their pictures
                // comes entirely from what create does. Mode 0 skips both branches and shows the
                // untouched form.
                dialog->nameField()->setText(QStringLiteral("Ferretería Norte"));
                dialog->ownerNameField()->setText(QStringLiteral("Nora Gil"));
                dialog->ownerUsernameField()->setText(QStringLiteral("ngil"));
                dialog->createButton()->click();
            }
            g.advance(300ms);
            g.capture(QString::fromLatin1(s.name) + widthName(size), w);
        }
        {
            auto c = scene([](Ref) { return value(companies()); });
            QWidget *w = fillWindow(g, *c, size, new CompaniesScreen(*c));
            // A fixed password keeps the picture the same from run to run.
            TemporaryAccess access { people()[2], QStringLiteral("Kivo-4821-mnpq") };
            auto task = DialogHost::of(w)->show(new TemporaryPasswordDialog(access), DialogOptions { false });
            g.advance(400ms);
            g.capture(QStringLiteral("password") + widthName(size), w);
        }
        {
            auto c = scene([](Ref) { return value(companies()); });
            QWidget *w = fillWindow(g, *c, size, new CompaniesScreen(*c));
            // The save callback always refuses, and its unreachable co_return again serves to make
            // it a coroutine.
            auto *form = new MemberFormDialog(
                [](MemberDraft) -> QCoro::Task<> {
                    throw ApiFailure(QStringLiteral("username_taken"), QStringLiteral("Ese usuario ya existe."));
                    co_return;
                },
                true);
            auto task = DialogHost::of(w)->show(form, DialogOptions { false });
            g.advance(300ms);
            // The fields are filled before saving so that the callback's refusal is what the
            // picture shows.
            form->nameField()->setText(QStringLiteral("Carla Ruiz"));
            form->usernameField()->setText(QStringLiteral("carla"));
            form->saveButton()->click();
            g.advance(300ms);
            g.capture(QStringLiteral("member_refused") + widthName(size), w);
        }
    }
}
