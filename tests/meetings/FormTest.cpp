/*
 * Drives the meeting form with keys and clicks, and checks what it shows, what it refuses and what
 * it sends. The tests reach it in two ways: show() opens the form alone over a save callback that
 * records drafts or throws, while fromScreen() goes through the meetings screen, so that a save
 * becomes a real POST to the fake server. In both cases the people chips come from the team
 * request, and the helpers wait for them before a test touches the form. Dates are picked through
 * the two chained picker dialogs, as a user would do it.
 */
#include "MeetingsFixture.h"

#include "core/kit/BusySubmit.h"
#include "core/network/ApiFailure.h"
#include "core/widgets/AddActionButton.h"
#include "core/widgets/DateTimePickers.h"
#include "core/widgets/FilterChip.h"
#include "core/widgets/KivoTextField.h"
#include "core/widgets/NoticeBanner.h"
#include "features/meetings/presentation/MeetingFormDialog.h"
#include "features/tasks/presentation/PeopleChooser.h"
#include "features/team/application/TeamController.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

namespace {

class FormTest : public MeetingsTest
{
protected:
    // The form on its own, over a save operation the test scripts.
    MeetingFormDialog *show(MeetingFormDialog::OnSave onSave, std::optional<Meeting> meeting = std::nullopt,
        QString organizer = QStringLiteral("u-ana"))
    {
        auto *form = new MeetingFormDialog(*container, organizer, std::move(onSave), std::move(meeting));
        // Resuming after the await means the form has gone, so closed serves as the sign that a
        // save or a cancel went through.
        launch([this, form]() -> QCoro::Task<> {
            (void)co_await DialogHost::of(root.get())->show(form, DialogOptions { .dismissible = false });
            closed = true;
        });
        drainEvents();
        // The chips appear after the team request is answered, so without this wait chip() could
        // return null and the test would click on nothing.
        EXPECT_TRUE(spinUntil([&] { return !form->people()->chips().empty(); }));
        settle();
        return form;
    }
    MeetingFormDialog::OnSave recording()
    {
        // Keeps the draft and reports a default outcome, which the form takes as success and
        // closes on. A refused save shows up as drafts staying empty.
        return [this](MeetingDraft d) -> QCoro::Task<ChangeOutcome<>> {
            drafts.push_back(d);
            co_return ChangeOutcome<> {};
        };
    }
    // Opens "Programar" from the screen and waits for the chips.
    MeetingFormDialog *fromScreen()
    {
        openLoaded();
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        auto *form = topDialog<MeetingFormDialog>();
        // ASSERT_NE cannot be used in a function that returns a value, so a missing form is
        // recorded here and null goes back to the caller. Callers assert on the pointer again
        // before using it.
        EXPECT_NE(form, nullptr);
        if (form) {
            EXPECT_TRUE(spinUntil([&] { return !form->people()->chips().empty(); }));
        }
        settle();
        return form;
    }
    void type(MeetingFormDialog *form, const QString &title)
    {
        // keyClicks types into the field as it stands and does not clear it first, so a second
        // call would add to the earlier title.
        form->titleField()->lineEdit()->setFocus();
        QTest::keyClicks(form->titleField()->lineEdit(), title);
    }
    // Picks through both pickers with real clicks.
    void pickMoment(QPushButton *button, QDate date, QTime time)
    {
        // Accepting the date opens the time picker, and drainEvents() lets that happen before
        // topDialog() looks for it. A failed ASSERT leaves this helper but not the calling test,
        // which then goes on without a moment chosen.
        QTest::mouseClick(button, Qt::LeftButton);
        auto *d = topDialog<DatePickerDialog>();
        ASSERT_NE(d, nullptr);
        d->calendar()->setSelectedDate(date);
        QTest::mouseClick(d->acceptButton(), Qt::LeftButton);
        drainEvents();
        auto *t = topDialog<TimePickerDialog>();
        ASSERT_NE(t, nullptr);
        t->timeEdit()->setTime(time);
        QTest::mouseClick(t->acceptButton(), Qt::LeftButton);
        drainEvents();
    }
    FilterChip *chip(MeetingFormDialog *form, const QString &id)
    {
        // Chips are found by object name, "member-" followed by the user id. The result is null
        // for someone without a chip, such as the signed-in user in a new meeting.
        return form->findChild<FilterChip *>(QStringLiteral("member-") + id);
    }
    QStringList visibleChips(MeetingFormDialog *form)
    {
        QStringList ids;
        // isVisibleTo(form) asks whether the chip itself is hidden inside the form, whatever the
        // state of the window. mid(7) cuts the seven characters of "member-", so "member-u-ana"
        // gives "u-ana".
        for (FilterChip *c : form->people()->chips())
            if (c->isVisibleTo(form))
                ids << c->objectName().mid(7);
        return ids;
    }
    void save(MeetingFormDialog *form) { QTest::mouseClick(form->saveButton(), Qt::LeftButton); }
    QString banner(MeetingFormDialog *form)
    {
        // A hidden banner counts as no message, so text left in it from an earlier refusal does
        // not reach the comparison.
        return form->banner()->isVisibleTo(form) ? form->banner()->message() : QString();
    }
    static Meeting edited(qint64 reminder = 10)
    {
        // A meeting on 5 March 2026 at 11:00 local time with no end. The default reminder of 10
        // minutes is deliberately a value the form's reminder box does not offer.
        Meeting m;
        m.id = QStringLiteral("m-1");
        m.title = QStringLiteral("Cata");
        m.startsAt = QDateTime(QDate(2026, 3, 5), QTime(11, 0));
        m.reminderMinutes = reminder;
        m.organizer = { QStringLiteral("u-carla"), QStringLiteral("Carla Méndez"), std::nullopt };
        // The organizer listed among the participants too, and a former member without a chip.
        m.participants = { { QStringLiteral("u-carla"), QStringLiteral("Carla Méndez"), std::nullopt },
            { QStringLiteral("u-bruno"), QStringLiteral("Bruno Díaz"), std::nullopt },
            { QStringLiteral("u-gone"), QStringLiteral("Antiguo"), std::nullopt } };
        m.canEdit = true;
        return m;
    }

    bool closed = false;
    std::vector<MeetingDraft> drafts;
};

TEST_F(FormTest, ANewMeetingInPersonWithoutEndOrPlaceSendsTheDefaults)
{
    setList(Json::array());
    auto *form = fromScreen();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->titleWidget()->property("text").toString(), "Programar reunión");
    // It opens in its first field (the dialog's rule, not a focus of the form's own).
    EXPECT_EQ(QApplication::focusWidget(), form->titleField()->lineEdit());
    EXPECT_EQ(form->startButton()->text(), "Inicio");
    EXPECT_EQ(form->endButton()->text(), "Fin (opcional)");
    EXPECT_EQ(form->locationField()->label(), "Lugar (opcional)");
    EXPECT_EQ(form->reminderBox()->currentText(), "15 minutos antes");
    // The signed-in user and the deactivated member have no chip.
    EXPECT_EQ(visibleChips(form), (QStringList { "u-bruno", "u-carla" }));
    type(form, QStringLiteral("  Cata de panes  "));
    pickMoment(form->startButton(), QDate(2026, 3, 5), QTime(11, 0));
    EXPECT_EQ(form->startButton()->text(), "05/03, 11:00");
    QTest::mouseClick(chip(form, QStringLiteral("u-bruno")), Qt::LeftButton);
    // Requests are counted just before saving, since opening the screen and loading the team have
    // already made some.
    const int before = server.requestCount();
    save(form);
    waitQuiet(before + 2); // POST, the list again
    const auto posts = sent("POST");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].path(), "/meetings");
    // The body shows the conversions on the way out: the title is trimmed, 11:00 local time
    // becomes 10:00 UTC, a missing end is sent as null and a missing place as an empty string.
    const Json body = bodyOf(posts[0]);
    EXPECT_EQ(body["title"], "Cata de panes");
    EXPECT_EQ(body["starts_at"], "2026-03-05T10:00:00.000Z");
    EXPECT_EQ(body["ends_at"], nullptr);
    EXPECT_EQ(body["modality"], "in_person");
    EXPECT_EQ(body["location"], "");
    EXPECT_EQ(body["reminder_minutes"], 15);
    EXPECT_EQ(body["participant_ids"], Json::array({ "u-bruno" }));
    EXPECT_EQ(topDialog(), nullptr) << "closed once saved";
}

TEST_F(FormTest, TheLinkCheckByModality)
{
    auto *form = show(recording());
    struct Case
    {
        const char *text;
        const char *virtualMessage; // "" passes
    };
    // The scheme is matched without regard to case, and http passes as well as https. An empty
    // link is accepted too, so the one refusal is text without a scheme.
    const Case cases[] = { { "HTTPS://x", "" }, { "x.com", "El enlace debe empezar por https://" }, { "", "" },
        { "http://x", "" } };
    for (const Case &c : cases) {
        form->locationField()->setText(QString::fromUtf8(c.text));
        QTest::mouseClick(form->virtualButton(), Qt::LeftButton);
        EXPECT_EQ(form->locationField()->label(), "Enlace (https://…)");
        form->locationField()->validate();
        EXPECT_EQ(form->locationField()->errorText(), QString::fromUtf8(c.virtualMessage)) << c.text;
        // Going back to in person must clear the error without touching the text. It also leaves
        // the form in the state the next round starts from.
        QTest::mouseClick(form->inPersonButton(), Qt::LeftButton);
        EXPECT_TRUE(form->inPersonButton()->isChecked());
        EXPECT_FALSE(form->virtualButton()->isChecked());
        form->locationField()->validate();
        EXPECT_EQ(form->locationField()->errorText(), QString()) << "in person: " << c.text;
        EXPECT_EQ(form->locationField()->text(), QString::fromUtf8(c.text)) << "the text stays";
    }
}

TEST_F(FormTest, TheRulesAfterTheFieldsStopTheSave)
{
    auto *form = show(recording());
    // The checks run in a fixed order: the title in its own field, then the start, the end and the
    // participants in the banner. Each step below mends one problem and expects the next message,
    // so reordering the rules breaks this test.
    save(form);
    EXPECT_EQ(form->titleField()->errorText(), "Escribe un nombre");
    EXPECT_EQ(banner(form), QString());
    type(form, QStringLiteral("Cata"));
    save(form);
    EXPECT_EQ(banner(form), "Elige la fecha y hora de inicio.");
    pickMoment(form->startButton(), QDate(2026, 3, 5), QTime(11, 0));
    // The end's picker starts from the start while no end is set.
    QTest::mouseClick(form->endButton(), Qt::LeftButton);
    auto *d = topDialog<DatePickerDialog>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->calendar()->selectedDate(), QDate(2026, 3, 5));
    QTest::mouseClick(d->acceptButton(), Qt::LeftButton);
    drainEvents();
    auto *t = topDialog<TimePickerDialog>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->timeEdit()->time(), QTime(11, 0));
    // Accepting both pickers unchanged makes the end equal to the start, 11:00 and 11:00, which is
    // the boundary the rule must refuse.
    QTest::mouseClick(t->acceptButton(), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(form->endsAt(), form->startsAt());
    save(form);
    EXPECT_EQ(banner(form), "La reunión debe terminar después de empezar.") << "an end equal to the start";
    pickMoment(form->endButton(), QDate(2026, 3, 5), QTime(10, 0));
    save(form);
    EXPECT_EQ(banner(form), "La reunión debe terminar después de empezar.") << "an end before the start";
    pickMoment(form->endButton(), QDate(2026, 3, 5), QTime(12, 0));
    save(form);
    EXPECT_EQ(banner(form), "Elige al menos un participante.");
    // Five saves have been refused so far, and none may have reached the callback.
    EXPECT_TRUE(drafts.empty());
    // A chosen end cannot be removed again: the only control on it picks another.
    EXPECT_EQ(form->endButton()->text(), "05/03, 12:00");
    EXPECT_EQ(form->findChildren<QAbstractButton *>(QStringLiteral("clearEndButton")).size(), 0);
    QTest::mouseClick(chip(form, QStringLiteral("u-carla")), Qt::LeftButton);
    save(form);
    ASSERT_TRUE(spinUntil([&] { return closed; }));
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(drafts[0].endsAt, QDateTime(QDate(2026, 3, 5), QTime(12, 0)));
}

TEST_F(FormTest, EditingLeavesOutTheOrganizerAndKeepsAReminderThatIsNoOption)
{
    // The organizer here is u-carla and not the signed-in u-ana. That is why u-ana gets a chip in
    // this form although she has none in a new meeting.
    auto *form = show(recording(), edited(10), QStringLiteral("u-carla"));
    EXPECT_EQ(form->titleWidget()->property("text").toString(), "Editar reunión");
    EXPECT_EQ(visibleChips(form), (QStringList { "u-ana", "u-bruno" })) << "never the organizer";
    EXPECT_TRUE(chip(form, QStringLiteral("u-bruno"))->isChecked());
    // The box falls back to showing 15 minutes because 10 is not among its options. The draft must
    // still carry the 10, since a box nobody touched must not change the meeting.
    EXPECT_EQ(form->reminderBox()->currentText(), "15 minutos antes");
    save(form);
    ASSERT_TRUE(spinUntil([&] { return closed; }));
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(drafts[0].reminderMinutes, 10) << "sent untouched";
    const Json body = drafts[0].toJson();
    // Of the stored participants u-carla, u-bruno and u-gone, the organizer is dropped and the
    // rest keep their order. Losing u-gone here would remove a person from the meeting without the
    // user seeing it.
    EXPECT_EQ(body["participant_ids"], Json::array({ "u-bruno", "u-gone" })) << "no organizer; no chip, still sent";
}

TEST_F(FormTest, TheOrganizerStaysOutAfterTheTeamReloads)
{
    auto *form = show(recording(), edited(), QStringLiteral("u-carla"));
    // The team comes back in another order, with one more person: every chip is made anew.
    members = Json::array({ memberJson("u-dora", "Dora Ruiz", "employee"),
        memberJson("u-carla", "Carla Méndez", "manager"), memberJson("u-bruno", "Bruno Díaz", "employee"),
        memberJson("u-ana", "Ana Pérez", "owner") });
    // The fake server reads members when the request arrives, so the list has to be replaced
    // before the provider is invalidated.
    container->invalidate(teamControllerProvider);
    // Four members less the organizer make three chips; waiting for that number shows that the
    // reload has arrived.
    ASSERT_TRUE(spinUntil([&] { return form->people()->chips().size() == 3; }));
    settle();
    QStringList ids;
    for (FilterChip *c : form->people()->chips())
        ids << c->objectName().mid(7);
    EXPECT_EQ(ids, (QStringList { "u-dora", "u-bruno", "u-ana" })) << "the organizer has no chip at all";
    EXPECT_EQ(visibleChips(form), ids);
    QTest::mouseClick(chip(form, QStringLiteral("u-dora")), Qt::LeftButton);
    // The choice outlives the rebuilt chips and keeps its own order: u-dora has the first chip but
    // comes last, because she was added last.
    EXPECT_EQ(form->people()->chosen(), (std::vector<QString> { "u-bruno", "u-gone", "u-dora" }));
    save(form);
    ASSERT_TRUE(spinUntil([&] { return closed; }));
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(drafts[0].toJson()["participant_ids"], Json::array({ "u-bruno", "u-gone", "u-dora" }));
}

TEST_F(FormTest, AReminderThatTheUserPicksIsSent)
{
    auto *form = show(recording(), edited(10), QStringLiteral("u-carla"));
    form->reminderBox()->setFocus();
    // Up to "5 minutos antes", then back down to "15 minutos antes": chosen, so sent as 15.
    QTest::keyClick(form->reminderBox(), Qt::Key_Up);
    // The box ends on the entry it showed at the start, so comparing the text before and after
    // would find no change. The form has to notice the act of choosing, or it would send the old
    // 10.
    QTest::keyClick(form->reminderBox(), Qt::Key_Down);
    EXPECT_EQ(form->reminder(), 15);
    save(form);
    ASSERT_TRUE(spinUntil([&] { return closed; }));
    EXPECT_EQ(drafts[0].reminderMinutes, 15);
}

TEST_F(FormTest, AStartInTheSpringGapMovesForwardByTheGapAndAnEarlyStartOpensOnTheFirstDate)
{
    Meeting old = edited(15);
    // This start lies before the first date the picker allows, 1 January 2025, so the calendar
    // opens there and not on the stored day.
    old.startsAt = QDateTime(QDate(2019, 6, 1), QTime(9, 0));
    auto *form = show(recording(), old, QStringLiteral("u-carla"));
    QTest::mouseClick(form->startButton(), Qt::LeftButton);
    auto *d = topDialog<DatePickerDialog>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->calendar()->selectedDate(), QDate(2025, 1, 1)) << "the nearest allowed date";
    // Leaving the date picker must keep the stored start of 2019, even though the calendar
    // displayed another day.
    QTest::keyClick(d, Qt::Key_Escape);
    drainEvents();
    EXPECT_EQ(form->startsAt(), old.startsAt) << "nothing changes unless the user picks";
    // Clocks jump from 02:00 to 03:00 that night, so 02:30 does not exist and becomes 03:30. With
    // summer time in force that is 01:30 UTC, the value expected in the draft.
    pickMoment(form->startButton(), QDate(2026, 3, 29), QTime(2, 30));
    ASSERT_TRUE(form->startsAt().has_value());
    EXPECT_EQ(form->startsAt()->time(), QTime(3, 30));
    save(form);
    ASSERT_TRUE(spinUntil([&] { return closed; }));
    EXPECT_EQ(drafts[0].toJson()["starts_at"], "2026-03-29T01:30:00.000Z");
}

TEST_F(FormTest, WhileSavingBothButtonsAreDisabled)
{
    // SetUp has already registered an answer for this POST, so the test relies on the later
    // registration taking over. A request that gets no answer holds the form in its saving state
    // for the checks below.
    server.on("POST", "/meetings", FakeResponse::hanging());
    auto *form = fromScreen();
    ASSERT_NE(form, nullptr);
    type(form, QStringLiteral("Cata"));
    pickMoment(form->startButton(), QDate(2026, 3, 5), QTime(11, 0));
    QTest::mouseClick(chip(form, QStringLiteral("u-bruno")), Qt::LeftButton);
    save(form);
    ASSERT_TRUE(spinUntil([&] { return !sent("POST").empty(); }));
    EXPECT_TRUE(form->isSaving());
    EXPECT_EQ(form->saveButton()->text(), "Guardando…");
    EXPECT_FALSE(form->saveButton()->isEnabled());
    EXPECT_FALSE(form->cancelButton()->isEnabled());
    // A second click while the first save is pending must not create the meeting twice, so the
    // number of POSTs has to stay at one.
    save(form);
    settle();
    EXPECT_EQ(sent("POST").size(), 1u);
}

TEST_F(FormTest, FailuresOfTheSave)
{
    struct Case
    {
        const char *name;
        // A factory and not a stored exception, so the callback makes a fresh one when it is
        // called.
        std::function<std::exception_ptr()> failure;
        const char *banner;
    };
    const Case cases[] = {
        { "refused", [] { return std::make_exception_ptr(ApiFailure(QStringLiteral("forbidden"), QStringLiteral("No puedes."))); },
            "No puedes." },
        // Anything else ends "Guardando…" with the fixed text.
        { "unreadable", [] { return std::make_exception_ptr(std::runtime_error("bad")); },
            "Revisa los datos e inténtalo de nuevo." },
    };
    for (const Case &c : cases) {
        // closed is still true from the previous case and would hide a form that wrongly closes on
        // a failure.
        closed = false;
        auto failure = c.failure;
        auto *form = show([failure](MeetingDraft) -> QCoro::Task<ChangeOutcome<>> {
            // The co_return after this line is not reached, but it makes the lambda a coroutine.
            // The exception therefore travels inside the task and comes out where the form awaits
            // it, as a failed request would.
            std::rethrow_exception(failure());
            co_return ChangeOutcome<> {};
        });
        type(form, QStringLiteral("Cata"));
        pickMoment(form->startButton(), QDate(2026, 3, 5), QTime(11, 0));
        QTest::mouseClick(chip(form, QStringLiteral("u-bruno")), Qt::LeftButton);
        save(form);
        ASSERT_TRUE(spinUntil([&] { return !form->isSaving(); })) << c.name;
        settle();
        EXPECT_FALSE(closed) << c.name;
        EXPECT_EQ(banner(form), QString::fromUtf8(c.banner)) << c.name;
        EXPECT_TRUE(form->saveButton()->isEnabled()) << c.name;
        EXPECT_EQ(form->saveButton()->text(), "Guardar") << c.name;
        EXPECT_EQ(form->titleField()->text(), "Cata") << "nothing typed is lost";
        // Cancelling takes this form away, so the next case starts with no dialog open. It also
        // proves that the button works again after a failure.
        QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] { return closed; }));
    }
}

TEST_F(FormTest, ASaveWhoseReloadFailsClosesAfterOnePostAndSaysSo)
{
    setList(Json::array());
    auto *form = fromScreen();
    ASSERT_NE(form, nullptr);
    // Set after the screen has loaded, so the first list succeeds and the one requested after the
    // save gets the 503.
    listAnswer = FakeResponse::error(503, "server_unavailable", "El servicio no responde.");
    QStringList shown;
    // Messages are collected as they are shown because waitQuiet() moves the test clock on by five
    // seconds, and a message could have gone before the test read it.
    QObject::connect(SnackBarHost::of(root.get()), &SnackBarHost::shown, [&](const QString &m) { shown << m; });
    type(form, QStringLiteral("Cata"));
    pickMoment(form->startButton(), QDate(2026, 3, 5), QTime(11, 0));
    QTest::mouseClick(chip(form, QStringLiteral("u-bruno")), Qt::LeftButton);
    const int before = server.requestCount();
    save(form);
    // Two requests are expected, the POST and the failed reload. The save itself succeeded, so the
    // form must close and must not post again.
    waitQuiet(before + 2);
    ASSERT_TRUE(spinUntil([&] { return topDialog() == nullptr; }));
    EXPECT_EQ(sent("POST").size(), 1u);
    EXPECT_EQ(shown, QStringList { "El servicio no responde." });
}

} // namespace
