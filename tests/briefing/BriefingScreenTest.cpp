// The briefing screen against the fake server on the manual clock (2 March 2026, 09:00, Madrid):
// its states, the cards, the personal space, and the greeting-preferences dialog with real key and
// mouse events, nothing sent twice.
#include "Await.h"
#include "FakeHttpServer.h"
#include "personal/SpacesFixture.h"

#include "core/async/ManualScheduler.h"
#include "core/theme/AppTheme.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/KivoTextField.h"
#include "core/widgets/NoticeBanner.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/SnackBarHost.h"
#include "features/briefing/presentation/BriefingScreen.h"
#include "features/companion/presentation/ClampedText.h"
#include "features/companion/presentation/ScreenError.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kivo;
using namespace kivo::test;

namespace {

// The three tasks cover the three forms of the detail text. The second is due on 3 March, after
// the clock's 2 March, yet is flagged overdue, so "Vencida" can only come from the flag and not
// from comparing dates.
const QByteArray companyBriefing = R"({"greeting":"Buenos días","name":"Ana","pending_tasks":3,"overdue_tasks":1,
  "priority_tasks":[
    {"title":"Enviar presupuesto","due_at":"2026-03-02T13:00:00","overdue":false,"priority":"high"},
    {"title":"Revisar inventario","due_at":"2026-03-03T10:30:00","overdue":true,"priority":"high"},
    {"title":"Llamar a la gestoría","due_at":null,"overdue":false,"priority":"low"}],
  "meetings_today":[{"title":"Reunión semanal","starts_at":"2026-03-02T09:30:00"},
    {"title":"Proveedor de café","starts_at":"2026-03-02T16:00:00"}],
  "unread_messages":0})";

// Serves as the changed answer of the reload test and as the base of the empty-card tests, which
// replace exact pieces of this text.
const QByteArray emptyBriefing = R"({"greeting":"Buenas tardes","name":"Elena","pending_tasks":2,"overdue_tasks":0,
  "priority_tasks":[],"meetings_today":[],"unread_messages":4})";

// All three hours differ from the defaults 5, 12 and 19, so a dialog that ignored the stored
// answer would be noticed.
const QByteArray storedPreferences
    = R"({"preferred_name":"Anita","morning_start":6,"afternoon_start":14,"night_start":20})";

class BriefingScreenTest : public SpacesApiTest
{
protected:
    void SetUp() override
    {
        // The base goes first because the container it provides is attached to root just below,
        // before a screen is built under root.
        SpacesApiTest::SetUp();
        root = std::make_unique<QWidget>();
        AppTheme::light().applyTo(root.get());
        container->attachTo(root.get());
        root->resize(1000, 800);
        root->show();
    }
    void TearDown() override
    {
        // The screens are children of root and were given a reference to the container, so they
        // are destroyed before the base takes its world down.
        root.reset();
        SpacesApiTest::TearDown();
    }

    // The screen over the answers queued for "/briefing", once its first state has settled.
    BriefingScreen *open(bool personal = false)
    {
        // root owns the screen and no layout sizes it, hence the explicit geometry. The call
        // returns without waiting, so the caller may still find the "loading" state.
        auto *screen = new BriefingScreen(*container, personal, root.get());
        screen->setGeometry(root->rect());
        screen->show();
        return screen;
    }
    BriefingScreen *openLoaded(const QByteArray &briefing, bool personal = false)
    {
        // A standing answer, unlike a queued one, also serves the later reloads of the same test.
        server.on("GET", "/briefing", FakeResponse::json(200, briefing));
        BriefingScreen *screen = open(personal);
        // ASSERT macros need a void function, so a failed wait is only recorded here and the
        // screen is returned anyway.
        EXPECT_TRUE(spinUntil([&] { return screen->shownState() == QStringLiteral("briefing"); }));
        return screen;
    }
    // Counts rely on matching the path alone: "/briefing?tz_offset_minutes=60" counts here,
    // "/briefing/preferences" does not.
    int briefingLoads() const { return int(server.requestsTo("GET", "/briefing").size()); }
    int preferenceLoads() const { return int(server.requestsTo("GET", "/briefing/preferences").size()); }
    std::vector<RecordedRequest> saves() const { return server.requestsTo("PUT", "/briefing/preferences"); }

    BriefingPreferencesDialog *dialog() const
    {
        // Gives null both when no dialog is open and when the top one is of another type, so the
        // tests wait on it for opening as well as closing.
        return qobject_cast<BriefingPreferencesDialog *>(DialogHost::of(root.get())->topDialog());
    }
    // Presses "Ajustar saludo" and waits for the dialog.
    BriefingPreferencesDialog *adjust(BriefingScreen *screen)
    {
        // An answer for the preferences must be set up before this is called, since the dialog
        // appears only after they load. The result can be null, so callers assert it before use.
        auto *button = screen->findChild<QPushButton *>(QStringLiteral("adjustButton"));
        EXPECT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(spinUntil([&] { return dialog() != nullptr; }));
        drainEvents();
        return dialog();
    }
    // Picks an hour with the keys, as a user would: the first hour, then down.
    static void pickHour(QComboBox *box, int hour)
    {
        // Works because the index of an entry equals its hour. Home selects 0:00 whatever was
        // chosen before, and each Down adds one: hour 7 is Home and seven Downs.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < hour; ++i)
            QTest::keyClick(box, Qt::Key_Down);
    }
    static void typeText(QLineEdit *edit, const QString &text)
    {
        // The whole text travels in one key event. An emoji or a letter with a combining accent
        // takes two UTF-16 units, and sending those one by one would split it.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(edit, &release);
    }
    QString snack() const { return SnackBarHost::of(root.get())->currentMessage(); }

    std::unique_ptr<QWidget> root;
};

TEST_F(BriefingScreenTest, LoadingThenTheBriefingAndItStaysWhileItReloads)
{
    // The delay keeps the first request open long enough for the loading state to be seen.
    server.enqueue(FakeResponse::json(200, companyBriefing).after(std::chrono::milliseconds(150)));
    BriefingScreen *screen = open();
    EXPECT_EQ(screen->shownState(), QStringLiteral("loading"));
    EXPECT_NE(screen->findChild<QWidget *>(QStringLiteral("briefingLoading")), nullptr);
    ASSERT_TRUE(spinUntil([&] { return screen->shownState() == QStringLiteral("briefing"); }));
    // Madrid is at UTC+1 on 2 March, before summer time, so the offset is 60 minutes.
    EXPECT_EQ(server.last().target, QByteArray("/briefing?tz_offset_minutes=60"));
    QWidget *view = screen->findChild<QWidget *>(QStringLiteral("briefingView"));
    ASSERT_NE(view, nullptr);

    // The same answer again: the view stays as it is, with no loading state in between.
    server.enqueue(FakeResponse::json(200, companyBriefing).after(std::chrono::milliseconds(100)));
    container->invalidate(briefingProvider);
    // The reload is answered only after 100 ms, so at the next check the screen must still show
    // the old briefing.
    drainEvents();
    EXPECT_EQ(screen->shownState(), QStringLiteral("briefing"));
    // The count includes the first load, so 2 means the reload has reached the server.
    ASSERT_TRUE(server.waitForRequests(2));
    drainEvents();
    // Comparing pointers tells a kept view from one rebuilt with the same content.
    EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("briefingView")), view);

    // A changed one replaces it; a failed reload keeps it, as the provider keeps its value.
    server.enqueue(FakeResponse::json(200, emptyBriefing));
    container->invalidate(briefingProvider);
    // The label is looked up anew on each pass, because the changed briefing may replace the view
    // and a pointer kept from before would dangle.
    ASSERT_TRUE(spinUntil([&] {
        auto *g = screen->findChild<PlainLabel *>(QStringLiteral("greeting"));
        return g && g->text().contains(QStringLiteral("Elena"));
    }));
}

TEST_F(BriefingScreenTest, AFailedLoadShowsItsMessageAndRetriesOnce)
{
    struct Case
    {
        const char *name;
        FakeResponse answer;
        QString shown;
    };
    // A refusal shows the service's own message, while an answer that cannot be read shows the
    // screen's general sentence. One task without a priority is enough to fail the whole briefing,
    // and 3.0 does not pass for an integer.
    const Case cases[] = {
        { "refused", FakeResponse::error(403, "forbidden", "No tienes acceso a este resumen."),
            QStringLiteral("No tienes acceso a este resumen.") },
        { "not an object", FakeResponse::json(200, "[]"), QStringLiteral("No se pudo cargar el briefing.") },
        { "a task without priority",
            FakeResponse::json(200, R"({"greeting":"Hola","name":"A","pending_tasks":1,"overdue_tasks":0,
                "priority_tasks":[{"title":"x","due_at":null,"overdue":false}],"meetings_today":[],"unread_messages":0})"),
            QStringLiteral("No se pudo cargar el briefing.") },
        { "an integer written 3.0",
            FakeResponse::json(200, R"({"greeting":"Hola","name":"A","pending_tasks":3.0,"overdue_tasks":0,
                "priority_tasks":[],"meetings_today":[],"unread_messages":0})"),
            QStringLiteral("No se pudo cargar el briefing.") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the count of the previous case, so the 2 expected at the end means this case's
        // failed load and its one retry.
        server.clearRequests();
        server.enqueue(c.answer);
        // Deleting a child widget takes it off its parent's list, so the unique_ptr can end the
        // screen early although root is its parent. The next case needs a screen that loads from
        // the start.
        auto screen = std::unique_ptr<BriefingScreen>(open());
        ASSERT_TRUE(spinUntil([&] { return screen->shownState() == QStringLiteral("error"); }));
        auto *error = screen->findChild<ScreenError *>(QStringLiteral("briefingError"));
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->messageText()->text(), c.shown);
        EXPECT_EQ(error->retryButton()->text(), QStringLiteral("Reintentar"));

        // "Reintentar" asks once; pressed again while that runs, it asks nothing more.
        server.enqueue(FakeResponse::json(200, companyBriefing).after(std::chrono::milliseconds(150)));
        QTest::mouseClick(error->retryButton(), Qt::LeftButton);
        // The button is disabled within the click itself, before an answer can arrive. The error
        // widget also stays in place during the retry, which the second press depends on.
        EXPECT_FALSE(error->retryButton()->isEnabled());
        QTest::mouseClick(error->retryButton(), Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] { return screen->shownState() == QStringLiteral("briefing"); }));
        // Lets a surplus request show itself before the loads are counted.
        drainEvents();
        EXPECT_EQ(briefingLoads(), 2);
        screen.reset();
        drainEvents();
    }
}

TEST_F(BriefingScreenTest, TheCardsOfACompanyAccount)
{
    BriefingScreen *screen = openLoaded(companyBriefing);
    auto *greeting = screen->findChild<PlainLabel *>(QStringLiteral("greeting"));
    auto *summary = screen->findChild<PlainLabel *>(QStringLiteral("summary"));
    ASSERT_TRUE(greeting && summary);
    EXPECT_TRUE(greeting->shownText().contains(QStringLiteral("Buenos días")));
    EXPECT_TRUE(greeting->shownText().startsWith(QStringLiteral("¡")));
    EXPECT_TRUE(greeting->shownText().endsWith(QStringLiteral("!")));
    // The number of meetings is the length of the list, here 2; the overdue sentence is added
    // because overdue_tasks is 1, in the singular.
    EXPECT_EQ(summary->text(), QStringLiteral("Tienes 3 tareas pendientes, 2 reuniones hoy y 0 mensajes sin leer. 1 tarea está vencida."));

    auto *priority = screen->findChild<BriefingBlock *>(QStringLiteral("priorityBlock"));
    auto *meetings = screen->findChild<BriefingBlock *>(QStringLiteral("meetingsBlock"));
    ASSERT_TRUE(priority && meetings);
    EXPECT_EQ(priority->title(), QStringLiteral("Lo más importante"));
    using Row = BriefingBlock::Row;
    // Overdue wins over a due moment; no due moment and not overdue leaves the detail empty.
    EXPECT_EQ(priority->rows(), (std::vector<Row> { { "Enviar presupuesto", "Hoy, 13:00" },
                                    { "Revisar inventario", "Vencida" }, { "Llamar a la gestoría", "" } }));
    // Taken from the same light theme that SetUp applied to root, so the comparison holds only
    // while the two agree.
    const AppPalette colors = AppTheme::light().colors();
    EXPECT_EQ(priority->detailColor(0), colors.mutedText);
    // Being overdue changes the colour of the detail as well as its text.
    EXPECT_EQ(priority->detailColor(1), colors.danger);
    EXPECT_EQ(meetings->title(), QStringLiteral("Reuniones de hoy"));
    EXPECT_EQ(meetings->rows(), (std::vector<Row> { { "Reunión semanal", "Hoy, 09:30" }, { "Proveedor de café", "Hoy, 16:00" } }));
    EXPECT_NE(screen->findChild<QPushButton *>(QStringLiteral("adjustButton")), nullptr);
}

TEST_F(BriefingScreenTest, ThePersonalSpaceHasNoMeetingsAndItsOwnSentence)
{
    QByteArray withMeetings = emptyBriefing;
    // The service does send a meeting here. With an empty list, a missing block would not show
    // that the personal space leaves meetings out.
    withMeetings.replace(R"("meetings_today":[])", R"("meetings_today":[{"title":"Reunión","starts_at":"2026-03-02T12:00:00"}])");
    BriefingScreen *screen = openLoaded(withMeetings, true);
    EXPECT_EQ(screen->findChild<BriefingBlock *>(QStringLiteral("meetingsBlock")), nullptr);
    // The four unread messages of the answer are left out of this sentence too.
    EXPECT_EQ(screen->findChild<PlainLabel *>(QStringLiteral("summary"))->text(), QStringLiteral("Tienes 2 tareas pendientes."));
    auto *priority = screen->findChild<BriefingBlock *>(QStringLiteral("priorityBlock"));
    ASSERT_NE(priority, nullptr);
    EXPECT_TRUE(priority->rows().empty());
    // The empty text depends on the priority list alone: that list is empty here although
    // pending_tasks is 2.
    EXPECT_EQ(priority->emptyText(), QStringLiteral("No tienes tareas pendientes."));
}

TEST_F(BriefingScreenTest, EmptyCardsAndServiceTextAsPlainText)
{
    QByteArray tagged = emptyBriefing;
    // A name with markup must reach the label unchanged, with its tags shown as characters and not
    // turned into bold text.
    tagged.replace("\"Elena\"", "\"<b>Elena</b>\"");
    BriefingScreen *screen = openLoaded(tagged);
    auto *meetings = screen->findChild<BriefingBlock *>(QStringLiteral("meetingsBlock"));
    ASSERT_NE(meetings, nullptr);
    EXPECT_TRUE(meetings->rows().empty());
    EXPECT_EQ(meetings->emptyText(), QStringLiteral("Hoy no tienes reuniones."));
    auto *greeting = screen->findChild<PlainLabel *>(QStringLiteral("greeting"));
    EXPECT_EQ(greeting->textFormat(), Qt::PlainText);
    EXPECT_TRUE(greeting->shownText().contains(QStringLiteral("<b>Elena</b>")));
}

TEST_F(BriefingScreenTest, TheDialogStartsFromTheStoredPreferencesAndCancelReloadsNothing)
{
    BriefingScreen *screen = openLoaded(companyBriefing);
    server.on("GET", "/briefing/preferences", FakeResponse::json(200, storedPreferences));
    BriefingPreferencesDialog *d = adjust(screen);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->nameField()->text(), QStringLiteral("Anita"));
    EXPECT_EQ(d->nameField()->label(), QStringLiteral("Cómo quieres que te llame"));
    // The boxes are numbered by time of day: 0 is morning, 1 afternoon and 2 night.
    EXPECT_EQ(d->hourBox(0)->currentText(), QStringLiteral("6:00"));
    EXPECT_EQ(d->hourBox(1)->currentText(), QStringLiteral("14:00"));
    EXPECT_EQ(d->hourBox(2)->currentText(), QStringLiteral("20:00"));
    ASSERT_EQ(d->hourBox(0)->count(), 24);
    // Entry h must be hour h, which pickHour() depends on when it counts key presses.
    for (int h = 0; h < 24; ++h)
        EXPECT_EQ(d->hourBox(0)->itemText(h), QString::number(h) + QStringLiteral(":00"));
    EXPECT_FALSE(d->error());

    QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
    // The dialog is on its way out from here, so d is assigned again before its next use.
    ASSERT_TRUE(spinUntil([&] { return dialog() == nullptr; }));
    drainEvents();
    EXPECT_EQ(briefingLoads(), 1);
    EXPECT_TRUE(saves().empty());

    // Loaded anew each time; dismissing with Escape changes nothing either.
    d = adjust(screen);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(preferenceLoads(), 2);
    // The key goes to the name field, so Escape has to work from inside the text input.
    QTest::keyClick(d->nameField()->lineEdit(), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return dialog() == nullptr; }));
    drainEvents();
    EXPECT_EQ(briefingLoads(), 1);
}

TEST_F(BriefingScreenTest, SavingSendsTheHoursInOrderAndReloadsOnce)
{
    struct Case
    {
        const char *name;
        int morning, afternoon, night;
        QString typed;
        QByteArray body; // empty: refused in the dialog
    };
    // The order is strict: equal neighbours, as in 8, 8 or 12, 12, are refused like a reversed
    // pair, while the outer hours 0 and 23 are accepted. Spaces around the name are cut before
    // sending, and a name of blanks alone is sent as null.
    const Case cases[] = {
        { "8, 8 and 20", 8, 8, 20, QStringLiteral("Ana"), {} },
        { "12, 8 and 20", 12, 8, 20, QStringLiteral("Ana"), {} },
        { "5, 12 and 12", 5, 12, 12, QStringLiteral("Ana"), {} },
        { "0, 12 and 23", 0, 12, 23, QStringLiteral("  Ana María "),
            R"({"preferred_name":"Ana María","morning_start":0,"afternoon_start":12,"night_start":23})" },
        { "blanks only", 5, 12, 19, QStringLiteral("   "),
            R"({"preferred_name":null,"morning_start":5,"afternoon_start":12,"night_start":19})" },
    };
    // One screen serves all the cases, so the counts run on: loads starts at 1 and reaches 2 and 3
    // with the two cases that save.
    BriefingScreen *screen = openLoaded(companyBriefing);
    server.on("GET", "/briefing/preferences", FakeResponse::json(200, storedPreferences));
    server.on("PUT", "/briefing/preferences", FakeResponse::json(200, "{}"));
    int loads = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the dialog opens, so each case is measured by what it adds.
        const std::size_t sent = saves().size();
        BriefingPreferencesDialog *d = adjust(screen);
        ASSERT_NE(d, nullptr);
        QLineEdit *name = d->nameField()->lineEdit();
        name->setFocus();
        // The field opens with the stored "Anita", which would otherwise be joined with the typed
        // name.
        name->selectAll();
        QTest::keyClick(name, Qt::Key_Backspace);
        for (const QChar ch : c.typed)
            typeText(name, QString(ch));
        pickHour(d->hourBox(0), c.morning);
        pickHour(d->hourBox(1), c.afternoon);
        pickHour(d->hourBox(2), c.night);
        EXPECT_EQ(d->hour(0), c.morning);
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        // The order is checked inside the click, so the message is there before an event runs.
        if (c.body.isEmpty()) {
            EXPECT_EQ(d->error(), QStringLiteral("Los horarios deben ir en orden."));
            EXPECT_EQ(d->findChild<NoticeBanner *>(QStringLiteral("notice"))->message(),
                QStringLiteral("Los horarios deben ir en orden."));
            EXPECT_FALSE(d->isSaving());
            EXPECT_TRUE(d->saveButton()->isEnabled());
            // A request sent by mistake gets its chance to reach the server before the count is
            // compared.
            drainEvents();
            EXPECT_EQ(saves().size(), sent) << "nothing is sent";
            EXPECT_EQ(d->nameField()->text(), c.typed) << "what was typed stays";
            // The refused dialog would stay open, so it is closed to let the next case start from
            // a new one.
            QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
            ASSERT_TRUE(spinUntil([&] { return dialog() == nullptr; }));
            drainEvents();
            continue;
        }
        // The saving state begins within the click. These checks stand before the wait because the
        // dialog closes once the answer is in.
        EXPECT_TRUE(d->isSaving());
        EXPECT_EQ(d->saveButton()->text(), QStringLiteral("Guardando…"));
        EXPECT_FALSE(d->saveButton()->isEnabled());
        EXPECT_FALSE(d->cancelButton()->isEnabled());
        QTest::mouseClick(d->saveButton(), Qt::LeftButton); // disabled: nothing more is sent
        ASSERT_TRUE(spinUntil([&] { return dialog() == nullptr; }));
        ++loads;
        ASSERT_TRUE(spinUntil([&] { return briefingLoads() == loads; }));
        // Reaching the expected number is not enough: a second save or reload still under way must
        // show before the final counts.
        drainEvents();
        ASSERT_EQ(saves().size(), sent + 1);
        EXPECT_EQ(saves().back().body, c.body);
        EXPECT_EQ(briefingLoads(), loads) << "saved: the briefing loads once more";
    }
}

TEST_F(BriefingScreenTest, TheNameTakesAHundredCharactersAsTyped)
{
    BriefingScreen *screen = openLoaded(companyBriefing);
    server.on("GET", "/briefing/preferences",
        FakeResponse::json(200, R"({"preferred_name":null,"morning_start":5,"afternoon_start":12,"night_start":19})"));
    BriefingPreferencesDialog *d = adjust(screen);
    ASSERT_NE(d, nullptr);
    QLineEdit *name = d->nameField()->lineEdit();
    EXPECT_EQ(name->text(), QString()) << "no stored name: an empty field";
    name->setFocus();
    // One character more than the limit, so the field has to drop the last and keep the first
    // hundred.
    QTest::keyClicks(name, QString(101, QLatin1Char('a')));
    EXPECT_EQ(name->text(), QString(100, QLatin1Char('a'))) << "the 101st character is refused";
    // Backspace leaves 99 characters, so "b" fills the last place and "c" is refused: editing at
    // the limit frees exactly what was deleted.
    QTest::keyClick(name, Qt::Key_Backspace);
    QTest::keyClicks(name, QStringLiteral("bc"));
    EXPECT_EQ(name->text(), QString(99, QLatin1Char('a')) + QStringLiteral("b"));

    name->clear();
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    // Each emoji is two UTF-16 units, so the hundred that fit make a string of length 200. A limit
    // on the string's length would stop at fifty.
    for (int i = 0; i < 101; ++i)
        typeText(name, smile);
    EXPECT_EQ(name->text(), smile.repeated(100)) << "an emoji counts once";
    const QString accented = QString::fromUtf8("e\xCC\x81"); // e and a combining accent
    name->clear();
    // Here one visible letter is two code points, so the limit counts neither units nor code
    // points but characters as the user sees them. The "x" after a hundred of them finds no room.
    for (int i = 0; i < 100; ++i)
        typeText(name, accented);
    typeText(name, QStringLiteral("x"));
    EXPECT_EQ(name->text(), accented.repeated(100));
}

TEST_F(BriefingScreenTest, AFailedSaveKeepsTheDialogWithWhatWasEntered)
{
    BriefingScreen *screen = openLoaded(companyBriefing);
    server.on("GET", "/briefing/preferences", FakeResponse::json(200, storedPreferences));
    BriefingPreferencesDialog *d = adjust(screen);
    ASSERT_NE(d, nullptr);
    // Saving has no standing answer in this test, so the queued refusal serves it. Its delay keeps
    // the save running while isSaving() is checked.
    server.enqueue(FakeResponse::error(422, "invalid_hours", "Las horas no son válidas.").after(std::chrono::milliseconds(100)));
    QLineEdit *name = d->nameField()->lineEdit();
    name->setFocus();
    // Puts the cursor after "Anita" without selecting anything, so the typed text is added and
    // does not replace the name.
    name->end(false);
    QTest::keyClicks(name, QStringLiteral(" Ruiz"));
    pickHour(d->hourBox(0), 7);
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(d->isSaving());
    // Waits for the save to end and not for the dialog to close, since the dialog has to outlive
    // the failure.
    ASSERT_TRUE(spinUntil([&] { return !d->isSaving(); }));
    EXPECT_EQ(dialog(), d) << "the dialog stays open";
    EXPECT_EQ(d->error(), QStringLiteral("Las horas no son válidas."));
    EXPECT_EQ(d->findChild<NoticeBanner *>(QStringLiteral("notice"))->message(), QStringLiteral("Las horas no son válidas."));
    // Asks about visibility within the dialog, so the answer does not depend on whether the
    // windows above it are shown.
    EXPECT_TRUE(d->findChild<NoticeBanner *>(QStringLiteral("notice"))->isVisibleTo(d));
    EXPECT_TRUE(d->saveButton()->isEnabled());
    EXPECT_TRUE(d->cancelButton()->isEnabled());
    EXPECT_EQ(d->saveButton()->text(), QStringLiteral("Guardar"));
    EXPECT_EQ(d->nameField()->text(), QStringLiteral("Anita Ruiz"));
    EXPECT_EQ(d->hourBox(0)->currentText(), QStringLiteral("7:00"));
    drainEvents();
    EXPECT_EQ(briefingLoads(), 1) << "nothing saved: nothing reloads";

    // An unreachable service says so in Spanish.
    server.close();
    // The same dialog is used again: a failure must leave it able to send another save.
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !d->isSaving(); }));
    // The error is optional, so its presence is asserted before it is dereferenced below.
    ASSERT_TRUE(d->error());
    EXPECT_TRUE(d->error()->startsWith(QStringLiteral("No se pudo conectar"))) << d->error()->toStdString();
    // Still the one save from before: the second never reached the closed server.
    EXPECT_EQ(saves().size(), 1u);
    EXPECT_EQ(dialog(), d);
}

TEST_F(BriefingScreenTest, AFailedPreferencesLoadIsASnackBarAndOpensNothing)
{
    BriefingScreen *screen = openLoaded(companyBriefing);
    struct Case
    {
        const char *name;
        FakeResponse answer;
        QString shown;
    };
    // As with the briefing, a refusal is shown in the service's words and an unreadable answer in
    // a fixed sentence. The second answer has an hour as text and lacks the other two.
    const Case cases[] = {
        { "refused", FakeResponse::error(500, "server_error", "El servicio no responde."),
            QStringLiteral("El servicio no responde.") },
        { "unreadable", FakeResponse::json(200, R"({"preferred_name":null,"morning_start":"5"})"),
            QStringLiteral("Revisa los datos e inténtalo de nuevo.") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the message of the first case would end the wait of the second at once.
        SnackBarHost::of(root.get())->clear();
        server.enqueue(c.answer);
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("adjustButton")), Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] { return !snack().isEmpty(); }));
        EXPECT_EQ(snack(), c.shown);
        EXPECT_EQ(dialog(), nullptr);
    }
    // The button works again afterwards.
    server.on("GET", "/briefing/preferences", FakeResponse::json(200, storedPreferences));
    EXPECT_NE(adjust(screen), nullptr);
}

TEST_F(BriefingScreenTest, NothingIsAskedOrSentTwice)
{
    BriefingScreen *screen = openLoaded(companyBriefing);
    // The delay keeps the first load running while the second press arrives.
    server.on("GET", "/briefing/preferences", FakeResponse::json(200, storedPreferences).after(std::chrono::milliseconds(100)));
    auto *button = screen->findChild<QPushButton *>(QStringLiteral("adjustButton"));
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return dialog() != nullptr; }));
    drainEvents();
    EXPECT_EQ(preferenceLoads(), 1);
    // Two presses must not only share one request but also lead to a single dialog.
    EXPECT_EQ(DialogHost::of(root.get())->dialogs().size(), 1);

    // Dismissed while the save is on its way: the save went through, so the briefing reloads once.
    server.enqueue(FakeResponse::json(200, "{}").after(std::chrono::milliseconds(150)));
    BriefingPreferencesDialog *d = dialog();
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(d->isSaving());
    // Escape closes the dialog even during a save, although the cancel button is disabled then.
    // The reload therefore cannot depend on the dialog still being open, and d is not used after
    // this point.
    QTest::keyClick(d->nameField()->lineEdit(), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return dialog() == nullptr; }));
    ASSERT_TRUE(spinUntil([&] { return briefingLoads() == 2; }));
    drainEvents();
    EXPECT_EQ(saves().size(), 1u);
    // One load from opening the screen and one after the save; the drain before it would bring out
    // another.
    EXPECT_EQ(briefingLoads(), 2);
}

} // namespace
