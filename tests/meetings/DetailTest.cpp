/*
 * Checks the meeting detail dialog by opening it in a real window and reading its labels, buttons
 * and style sheets. The tests build a meeting as JSON, parse it with Meeting::fromJson, show the
 * dialog through DialogHost and then act on it with mouse clicks. Opening runs as a launched
 * coroutine, so a test goes on while the dialog is up and learns of its end from the fields closed
 * and result. The colour test opens the meeting form as well, since both dialogs must follow the
 * theme of their window.
 */
#include "MeetingsFixture.h"

#include "features/meetings/presentation/MeetingDetailDialog.h"
#include "features/meetings/presentation/MeetingFormDialog.h"
#include "core/theme/AppPalette.h"
#include "core/theme/AppTheme.h"

#include <QLabel>
#include <QPushButton>

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

namespace {

class DetailTest : public MeetingsTest
{
protected:
    MeetingDetailDialog *show(const Json &meeting)
    {
        auto *dialog = new MeetingDetailDialog(Meeting::fromJson(meeting));
        // The coroutine stays suspended while the dialog is open, so show() can hand the dialog to
        // the test. The pointer is captured by value because the local variable is gone by the
        // time the coroutine resumes.
        launch([this, dialog]() -> QCoro::Task<> {
            result = co_await DialogHost::of(root.get())->show(dialog);
            closed = true;
        });
        drainEvents();
        return dialog;
    }
    // Turns true when the awaited show() ends. A test that waits for a second dialog must set it
    // back first, or that wait passes at once.
    bool closed = false;
    QVariant result;
};

TEST_F(DetailTest, TheDialogsTakeTheColoursOfTheWindowTheyOpenIn)
{
    // Both are made before they have a window: the theme is known only once they are shown.
    AppTheme::dark().applyTo(root.get());
    auto colourOf = [](QWidget *w) { return w->styleSheet(); };
    auto *d = show(meetingJson("m-1", "Semanal", "2026-03-03T09:30:00", true, nullptr, "cancelled"));
    QLabel *person = nullptr;
    // The loop keeps the last label under participants; the default meeting has one participant,
    // so it belongs to Bruno's row. With no label at all, person stays null and the assertion
    // below stops the test.
    for (QLabel *l : d->findChild<QWidget *>(QStringLiteral("participants"))->findChildren<QLabel *>())
        person = l;
    ASSERT_NE(person, nullptr);
    const AppPalette dark = AppTheme::dark().colors();
    EXPECT_TRUE(colourOf(person).contains(dark.mutedText.name())) << colourOf(person).toStdString();
    auto *cancelled = d->findChild<QLabel *>(QStringLiteral("cancelledLine"));
    ASSERT_NE(cancelled, nullptr);
    EXPECT_TRUE(colourOf(cancelled).contains(dark.danger.name()));
    // A change of theme while it is open follows.
    AppTheme::light().applyTo(root.get());
    drainEvents();
    EXPECT_TRUE(colourOf(person).contains(AppTheme::light().colors().mutedText.name()));
    QTest::mouseClick(d->actionButton(QStringLiteral("Cerrar")), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return closed; }));

    AppTheme::dark().applyTo(root.get());
    auto *form = new MeetingFormDialog(*container, QStringLiteral("u-ana"), {}, std::nullopt);
    launch([this, form]() -> QCoro::Task<> { (void)co_await DialogHost::of(root.get())->show(form); });
    drainEvents();
    // The tint is compared with its alpha, as #AARRGGBB; the plain name() used for the other
    // colours gives #RRGGBB and would drop it.
    EXPECT_TRUE(colourOf(form->inPersonButton()).contains(dark.tint.name(QColor::HexArgb)))
        << colourOf(form->inPersonButton()).toStdString();
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    drainEvents();
}

TEST_F(DetailTest, TheActionsFollowTheMeeting)
{
    struct Case
    {
        bool canEdit;
        const char *status;
        Json myResponse;
        const char *modality;
        const char *location;
        QStringList actions;
    };
    const Case cases[] = {
        // The organizer of a virtual meeting with a joinable link.
        { true, "scheduled", nullptr, "virtual", "https://meet.example/x",
            { "Cancelar reunión", "Editar", "Unirme", "Cerrar" } },
        { true, "scheduled", nullptr, "in_person", "https://meet.example/x", { "Cancelar reunión", "Editar", "Cerrar" } },
        // A participant, whatever was answered before.
        { false, "scheduled", "accepted", "in_person", "Obrador", { "No asistiré", "Asistiré", "Cerrar" } },
        { false, "scheduled", "pending", "virtual", " https://meet.example/x", { "No asistiré", "Asistiré", "Cerrar" } },
        { true, "scheduled", "declined", "virtual", "HTTP://meet.example/x",
            { "Cancelar reunión", "Editar", "No asistiré", "Asistiré", "Unirme", "Cerrar" } },
        // Cancelled: only "Cerrar".
        { true, "cancelled", "accepted", "virtual", "https://meet.example/x", { "Cerrar" } },
    };
    for (const Case &c : cases) {
        auto *d = show(meetingJson("m-1", "Semanal", "2026-03-03T09:30:00", c.canEdit, c.myResponse, c.status,
            c.modality, c.location));
        EXPECT_EQ(d->actionTexts(), c.actions) << c.status << " " << c.location;
        // The status becomes a std::string first because == on two char pointers would compare
        // addresses, not text.
        EXPECT_EQ(d->lines().contains(QStringLiteral("Reunión cancelada")), std::string(c.status) == "cancelled");
        clickScrim();
        ASSERT_TRUE(spinUntil([&] { return closed; })) << "a click outside closes it";
        // A click outside yields an invalid QVariant, which tells a dismissal from a dialog closed
        // with a value.
        EXPECT_FALSE(result.isValid());
        closed = false;
    }
}

TEST_F(DetailTest, TheBodyIsPlainTextInOrder)
{
    // The four participants cover accepted, declined, pending and null; the last two must both
    // read "Sin responder". The fixture gives a display name to u-bruno alone, so the others
    // appear under their ids.
    Json m = meetingJson("m-1", "<b>Semanal</b>", "2026-03-03T09:30:00", true, nullptr, "cancelled", "virtual",
        "https://meet.example/x",
        { { "u-bruno", "accepted" }, { "u-carla", "declined" }, { "u-luis", "pending" }, { "u-eva", nullptr } },
        "2026-03-03T10:15:00");
    m["description"] = "<i>Turnos</i>";
    auto *d = show(m);
    EXPECT_EQ(d->titleWidget()->property("text").toString(), "<b>Semanal</b>");
    EXPECT_EQ(qobject_cast<QLabel *>(d->titleWidget())->textFormat(), Qt::PlainText);
    QStringList lines;
    for (QString l : d->lines()) {
        // The pieces of service text are isolated for direction; compare the letters only.
        l.remove(QChar(0x2068)).remove(QChar(0x2069));
        lines << l;
    }
    EXPECT_EQ(lines, (QStringList { "Reunión cancelada", "<i>Turnos</i>", "Inicio: Mañana, 09:30",
                         "Fin: Mañana, 10:15", "Organiza: Ana Pérez", "Modalidad: virtual", "https://meet.example/x",
                         "Participantes", "Bruno Díaz: Asiste", "u-carla: No asiste", "u-luis: Sin responder",
                         "u-eva: Sin responder" }));
    // A QLabel left on its default AutoText would render the <b> and <i> tags as formatting, so
    // the format of the labels is checked as well as their text.
    for (auto *l : d->content()->findChildren<QLabel *>())
        EXPECT_EQ(l->textFormat(), Qt::PlainText);
}

TEST_F(DetailTest, UnirmeOpensTheLinkAndStays)
{
    auto *d = show(meetingJson("m-1", "Semanal", "2026-03-03T09:30:00", true, nullptr, "scheduled", "virtual",
        "https://meet.example/x"));
    QTest::mouseClick(d->actionButton(QStringLiteral("Unirme")), Qt::LeftButton);
    drainEvents();
    ASSERT_EQ(opener->opened->size(), 1u);
    EXPECT_EQ(opener->opened->front(), "https://meet.example/x");
    EXPECT_FALSE(closed);
    EXPECT_EQ(snackText(), QString());
}

TEST_F(DetailTest, ARefusedLinkSaysSoForFourSecondsAndASecondFailureReplacesIt)
{
    // The opener must be replaced before overrides() runs, because that call puts the current
    // opener in the list. The window is then attached to the new container, ahead of the dialog
    // being opened.
    opener = std::make_shared<RecordingOpener>(false);
    container = std::make_unique<ProviderContainer>(overrides());
    container->attachTo(root.get());
    auto *d = show(meetingJson("m-1", "Semanal", "2026-03-03T09:30:00", true, nullptr, "scheduled", "virtual",
        "https://meet.example/x"));
    QTest::mouseClick(d->actionButton(QStringLiteral("Unirme")), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(snackText(), "No se pudo abrir el enlace de la reunión.");
    scheduler.advance(2000ms);
    QTest::mouseClick(d->actionButton(QStringLiteral("Unirme")), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(SnackBarHost::of(root.get())->waitingCount(), 0) << "replaced, not queued";
    // By now 5900 ms have passed since the first message, beyond its four seconds, but 3900 ms
    // since the second. The next 200 ms bring the second to 4100 ms, and it must be gone.
    scheduler.advance(3900ms);
    drainEvents();
    EXPECT_EQ(snackText(), "No se pudo abrir el enlace de la reunión.");
    scheduler.advance(200ms);
    drainEvents();
    EXPECT_EQ(snackText(), QString());
    EXPECT_FALSE(closed);
}

} // namespace
