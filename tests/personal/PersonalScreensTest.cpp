// The notes, habits, goals, routines and reminders pages in Bogota: what their rows show, what their
// buttons and dialogs send, and how failures reach the user.
#include "ShownList.h"
#include "personal/ScreensFixture.h"
#include "PaintedTexts.h"

#include "core/json/ReadError.h"
#include "core/theme/AppPalette.h"
#include "core/widgets/DialogHost.h"
#include "core/theme/AppTheme.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/DateTimePickers.h"
#include "core/widgets/AddActionButton.h"
#include "core/widgets/FilterChip.h"
#include "features/companion/presentation/ClampedText.h"
#include "core/widgets/IconButton.h"
#include "core/widgets/PlainLabel.h"
#include "features/companion/presentation/MascotEmptyState.h"
#include "features/companion/presentation/ScreenError.h"
#include "features/personal/data/PersonalApi.h"
#include "core/async/Launch.h"
#include "features/personal/presentation/EventDialog.h"
#include "features/personal/presentation/PersonalKit.h"
#include "features/personal/presentation/GoalsScreen.h"
#include "features/personal/presentation/HabitsScreen.h"
#include "features/personal/presentation/NotesScreen.h"
#include "features/personal/presentation/RemindersScreen.h"
#include "features/personal/presentation/RoutinesScreen.h"
#include "features/reminders/data/RemindersApi.h"

#include <QAccessible>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextLayout>
#include <QTimeEdit>

using namespace kivo;
using namespace kivo::test;

namespace {

const QByteArray notesJson = R"([{"id":"n/1","title":"<b>Hola</b>","body":""},{"id":"n2","title":"Compra","body":"Leche y pan"}])";
const QByteArray habitsPath = "/personal/habits";
const QByteArray habitsJson = R"([
  {"id":"h1","name":"Agua","frequency":"daily","active":true,"done_today":false},
  {"id":"h2","name":"Leer","frequency":"weekly","active":true,"done_today":true},
  {"id":"h3","name":"Correr","frequency":"daily","active":false,"done_today":false},
  {"id":"h4","name":"Meditar","frequency":"otro","active":false,"done_today":true}])";
const QByteArray goalsJson = R"([{"id":"g1","title":"Media maratón","done":false},{"id":"g2","title":"Inglés B2","done":true,"target_date":"2026-06-01"}])";
const QByteArray routinesJson = R"([{"id":"r1","name":"Gimnasio","days":[1,3,5],"at_time":"07:30"},{"id":"r2","name":"Repaso","days":[7,1],"at_time":"22:00"}])";
// 23:30 local in Bogota on 5 March, 6 March in UTC; and tomorrow at 08:00, every day.
const QByteArray remindersJson = R"([{"id":"m1","text":"Pagar el gas","remind_at":"2026-03-06T04:30:00Z","repeat":"none"},
  {"id":"m2","text":"Pastilla","remind_at":"2026-03-03T13:00:00Z","repeat":"daily"},
  {"id":"m3","text":"Basura","remind_at":"2026-03-04T01:00:00Z","repeat":"weekly"},
  {"id":"m4","text":"Otro","remind_at":"2026-03-02T20:00:00Z","repeat":"monthly"}])";

IconButton *leading(PersonalRowView *r)
{
    return r ? r->leadingButton() : nullptr;
}
IconButton *trailing(PersonalRowView *r)
{
    return r ? r->trailingButton() : nullptr;
}

} // namespace

TEST_F(ScreensTest, NoteRowsShowServiceTextPlainAndEmptyContentWithoutSubtitle)
{
    server.on("GET", "/personal/notes", FakeResponse::json(200, notesJson));
    auto *screen = open<NotesScreen>();
    ASSERT_TRUE(settled(screen));
    EXPECT_EQ(pageOf(screen)->titleLabel()->text(), QStringLiteral("Notas"));
    PersonalRowView *first = row(screen, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->titleText()->text(), QStringLiteral("<b>Hola</b>"));
    EXPECT_TRUE(first->titleText()->shownText().contains(QStringLiteral("<b>Hola</b>")));
    // The markup is painted as the characters it is made of, in the text's colour.
    EXPECT_EQ(PaintedTexts(first).colorOf(QStringLiteral("<b>Hola</b>")), AppPalette::of(first).text);
    EXPECT_FALSE(first->subtitleText()->isVisible());
    EXPECT_EQ(trailing(first)->toolTip(), QStringLiteral("Borrar nota"));
    EXPECT_EQ(trailing(first)->iconName(), QStringLiteral("delete_outline"));
    PersonalRowView *second = row(screen, 1);
    EXPECT_EQ(second->subtitleText()->text(), QStringLiteral("Leche y pan"));
    EXPECT_TRUE(second->subtitleText()->isVisible());
    EXPECT_EQ(PaintedTexts(second).colorOf(QStringLiteral("Leche y pan")), AppPalette::of(second).mutedText);
    // A screen reader reads both texts from the row.
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(second);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Compra"));
    EXPECT_EQ(read->text(QAccessible::Description), QStringLiteral("Leche y pan"));
}

// Kept as the service expects: an unchanged note is sent again; the dialog has closed by then, and
// the page shows its loading state until the new list arrives.
TEST_F(ScreensTest, TappedNoteSavedUnchangedSendsThePatchAfterTheDialogClosedThenShowsLoading)
{
    int lists = 0;
    server.on("GET", "/personal/notes", [&](const RecordedRequest &) {
        return ++lists == 1 ? FakeResponse::json(200, notesJson) : FakeResponse::hanging();
    });
    bool dialogOpenAtPatch = true;
    server.on("PATCH", "/personal/notes/*", [&](const RecordedRequest &) {
        dialogOpenAtPatch = dialog() != nullptr;
        return FakeResponse::json(200, "{}");
    });
    auto *screen = open<NotesScreen>();
    ASSERT_TRUE(settled(screen));
    click(row(screen, 0));
    QWidget *d = waitDialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(in<QLabel>(d, "kivoDialogTitle")->text(), QStringLiteral("Editar nota"));
    EXPECT_EQ(in<KivoTextField>(d, "titleField")->text(), QStringLiteral("<b>Hola</b>"));
    click(in<QPushButton>(d, "saveButton"));
    ASSERT_TRUE(until([&] { return count("PATCH", "/personal/notes/n%2F1") == 1; }));
    EXPECT_EQ(server.requestsTo("PATCH", "/personal/notes/n%2F1").at(0).body,
        QByteArray(R"({"title":"<b>Hola</b>","body":""})"));
    EXPECT_FALSE(dialogOpenAtPatch);
    ASSERT_TRUE(until([&] { return lists == 2; }));
    EXPECT_EQ(pageOf(screen)->body(), PersonalListPage::Body::loading);
}

TEST_F(ScreensTest, NewNoteTrimsBothTextsAndBlankContentBecomesEmpty)
{
    server.on("GET", "/personal/notes", FakeResponse::json(200, "[]"));
    server.on("POST", "/personal/notes", FakeResponse::json(201, "{}"));
    auto *screen = open<NotesScreen>();
    ASSERT_TRUE(settled(screen));
    EXPECT_EQ(pageOf(screen)->body(), PersonalListPage::Body::empty);
    auto *empty = qobject_cast<MascotEmptyState *>(pageOf(screen)->stateWidget());
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->messageText()->text(), QStringLiteral("Aún no tienes notas."));
    click(pageOf(screen)->addButton());
    QWidget *d = waitDialog();
    EXPECT_EQ(in<QLabel>(d, "kivoDialogTitle")->text(), QStringLiteral("Nueva nota"));
    auto *save = in<QPushButton>(d, "saveButton");
    EXPECT_FALSE(save->isEnabled());
    typeInto(d, "titleField", QStringLiteral("   "));
    EXPECT_FALSE(save->isEnabled()); // blanks only
    typeInto(d, "titleField", QStringLiteral("Ideas  "));
    auto *body = in<QPlainTextEdit>(d, "bodyField");
    body->setFocus();
    QTest::keyClicks(body, QStringLiteral("  "));
    QTest::keyClick(body, Qt::Key_Return);
    QTest::keyClicks(body, QStringLiteral("  "));
    EXPECT_TRUE(save->isEnabled());
    click(save);
    ASSERT_TRUE(until([&] { return count("POST", "/personal/notes") == 1; }));
    EXPECT_EQ(server.requestsTo("POST", "/personal/notes").at(0).body, QByteArray(R"({"title":"Ideas","body":""})"));
    EXPECT_TRUE(reloaded(screen, "/personal/notes", 2));
}

TEST_F(ScreensTest, HabitRowsFollowTheirStateTable)
{
    server.on("GET", habitsPath, FakeResponse::json(200, habitsJson));
    auto *screen = open<HabitsScreen>();
    ASSERT_TRUE(settled(screen));
    struct Expected
    {
        const char *subtitle;
        const char *icon;
        const char *tip;
        bool enabled;
        const char *pauseIcon;
        const char *pauseTip;
    };
    const Expected table[] = {
        { "Diario", "radio_button_unchecked", "Marcar como hecho hoy", true, "pause", "Pausar hábito" },
        { "Semanal", "check_circle", "Hecho hoy", false, "pause", "Pausar hábito" },
        { "Diario · En pausa", "radio_button_unchecked", "Marcar como hecho hoy", false, "play_arrow", "Reactivar hábito" },
        { "Diario · En pausa", "check_circle", "Hecho hoy", false, "play_arrow", "Reactivar hábito" },
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        PersonalRowView *r = row(screen, i);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->subtitleText()->text(), QString::fromUtf8(table[i].subtitle));
        EXPECT_EQ(leading(r)->iconName(), QLatin1String(table[i].icon));
        EXPECT_EQ(leading(r)->toolTip(), QString::fromUtf8(table[i].tip));
        EXPECT_EQ(leading(r)->isEnabled(), table[i].enabled);
        EXPECT_EQ(trailing(r)->iconName(), QLatin1String(table[i].pauseIcon));
        EXPECT_EQ(trailing(r)->toolTip(), QString::fromUtf8(table[i].pauseTip));
        EXPECT_TRUE(trailing(r)->isEnabled());
    }
}

// A done habit and a reached goal cannot be pressed, yet their icon is drawn in the accent colour;
// only a button that cannot be used yet (a paused habit) looks greyed.
TEST_F(ScreensTest, DoneAndReachedButtonsKeepTheirColourWhileDisabled)
{
    server.on("GET", habitsPath, FakeResponse::json(200, habitsJson));
    server.on("GET", "/personal/goals", FakeResponse::json(200, goalsJson));
    auto *habits = open<HabitsScreen>();
    ASSERT_TRUE(settled(habits));
    const QColor accent = AppPalette::of(habits).accent;
    const struct
    {
        int row;
        bool inColour;
    } habitRows[] = { { 0, true }, { 1, true }, { 2, false }, { 3, true } };
    for (const auto &h : habitRows) {
        SCOPED_TRACE(h.row);
        IconButton *b = leading(row(habits, h.row));
        EXPECT_EQ(b->shownIconColor() == accent, h.inColour);
        EXPECT_EQ(b->shownIconColor().alphaF() < 0.5, !h.inColour);
    }
    auto *goals = open<GoalsScreen>();
    ASSERT_TRUE(settled(goals));
    IconButton *reached = leading(row(goals, 1));
    EXPECT_FALSE(reached->isEnabled());
    EXPECT_EQ(reached->shownIconColor(), accent);
    EXPECT_EQ(leading(row(goals, 0))->shownIconColor(), accent);
}

TEST_F(ScreensTest, HabitButtonsSendTheCheckWithTheOffsetAndTheOppositeActiveFlag)
{
    server.on("GET", habitsPath, FakeResponse::json(200, habitsJson));
    server.on("POST", "/personal/habits/h1/check", FakeResponse::json(200, "{}"));
    server.on("PATCH", "/personal/habits/*", FakeResponse::json(200, "{}"));
    auto *screen = open<HabitsScreen>();
    ASSERT_TRUE(settled(screen));
    EXPECT_EQ(server.requests().at(0).target, QByteArray("/personal/habits?tz_offset_minutes=-300"));
    click(leading(row(screen, 0)));
    ASSERT_TRUE(until([&] { return count("GET", habitsPath) == 2; }));
    const RecordedRequest check = server.requestsTo("POST", "/personal/habits/h1/check").at(0);
    EXPECT_EQ(check.target, QByteArray("/personal/habits/h1/check?tz_offset_minutes=-300"));
    EXPECT_EQ(check.body, QByteArray("{}"));
    ASSERT_TRUE(settled(screen));
    click(trailing(row(screen, 2))); // paused: resumes
    ASSERT_TRUE(until([&] { return count("PATCH", "/personal/habits/h3") == 1; }));
    EXPECT_EQ(server.requestsTo("PATCH", "/personal/habits/h3").at(0).body, QByteArray(R"({"active":true})"));
    EXPECT_TRUE(reloaded(screen, habitsPath, 3));
}

TEST_F(ScreensTest, HabitDialogSendsDailyUnlessWeeklyIsChosen)
{
    server.on("GET", habitsPath, FakeResponse::json(200, "[]"));
    server.on("POST", habitsPath, FakeResponse::json(201, "{}"));
    auto *screen = open<HabitsScreen>();
    ASSERT_TRUE(settled(screen));
    for (bool weekly : { false, true }) {
        click(pageOf(screen)->addButton());
        QWidget *d = waitDialog();
        ASSERT_TRUE(d);
        EXPECT_EQ(in<QComboBox>(d, "frequencyBox")->currentText(), QStringLiteral("Diario"));
        typeInto(d, "nameField", QStringLiteral(" Leer "));
        if (weekly)
            in<QComboBox>(d, "frequencyBox")->setCurrentIndex(1);
        click(in<QPushButton>(d, "saveButton"));
        const int sent = weekly ? 2 : 1;
        ASSERT_TRUE(until([&] { return count("POST", habitsPath) == sent; }));
        EXPECT_EQ(server.requestsTo("POST", habitsPath).back().body,
            weekly ? QByteArray(R"({"name":"Leer","frequency":"weekly"})") : QByteArray(R"({"name":"Leer","frequency":"daily"})"));
        ASSERT_TRUE(until([&] { return count("GET", habitsPath) == sent + 1; }));
        ASSERT_TRUE(settled(screen));
        pump();
    }
}

TEST_F(ScreensTest, ReachedGoalShowsTheTrophyDisabledAndCanStillBeDeletedAtOnce)
{
    server.on("GET", "/personal/goals", FakeResponse::json(200, goalsJson));
    server.on("DELETE", "/personal/goals/g2", FakeResponse::empty(204));
    server.on("POST", "/personal/goals/g1/complete", FakeResponse::json(200, "{}"));
    auto *screen = open<GoalsScreen>();
    ASSERT_TRUE(settled(screen));
    PersonalRowView *open = row(screen, 0);
    EXPECT_FALSE(open->subtitleText()->isVisible());
    EXPECT_EQ(leading(open)->iconName(), QStringLiteral("outlined_flag"));
    EXPECT_EQ(leading(open)->toolTip(), QStringLiteral("Marcar como alcanzada"));
    EXPECT_TRUE(leading(open)->isEnabled());
    PersonalRowView *reached = row(screen, 1);
    EXPECT_EQ(reached->subtitleText()->text(), QStringLiteral("Alcanzada"));
    EXPECT_EQ(leading(reached)->iconName(), QStringLiteral("emoji_events"));
    EXPECT_EQ(leading(reached)->toolTip(), QStringLiteral("Meta alcanzada"));
    EXPECT_FALSE(leading(reached)->isEnabled());
    EXPECT_EQ(trailing(reached)->toolTip(), QStringLiteral("Borrar meta"));
    click(trailing(reached));
    ASSERT_TRUE(until([&] { return count("DELETE", "/personal/goals/g2") == 1; }));
    EXPECT_EQ(dialog(), nullptr); // no confirmation
    EXPECT_TRUE(server.requestsTo("DELETE", "/personal/goals/g2").at(0).body.isEmpty());
    ASSERT_TRUE(until([&] { return count("GET", "/personal/goals") == 2; }));
    ASSERT_TRUE(settled(screen));
    click(leading(row(screen, 0)));
    ASSERT_TRUE(until([&] { return count("POST", "/personal/goals/g1/complete") == 1; }));
    EXPECT_EQ(server.requestsTo("POST", "/personal/goals/g1/complete").at(0).body, QByteArray("{}"));
    EXPECT_TRUE(reloaded(screen, "/personal/goals", 3));
}

// Counted as typed: the 201st letter is refused, and 200 emoji (two code units each) fit.
TEST_F(ScreensTest, GoalTextAcceptsTwoHundredCharactersAsTyped)
{
    server.on("GET", "/personal/goals", FakeResponse::json(200, "[]"));
    server.on("POST", "/personal/goals", FakeResponse::json(201, "{}"));
    auto *screen = open<GoalsScreen>();
    ASSERT_TRUE(settled(screen));
    click(pageOf(screen)->addButton());
    QWidget *d = waitDialog();
    auto *field = in<KivoTextField>(d, "textField");
    typeInto(d, "textField", QString(200, QLatin1Char('a')));
    EXPECT_EQ(in<QLabel>(d, "textFieldCount")->text(), QStringLiteral("200/200"));
    QTest::keyClicks(field->lineEdit(), QStringLiteral("b"));
    EXPECT_EQ(field->text(), QString(200, QLatin1Char('a')));
    field->lineEdit()->clear();
    QString emoji;
    for (int i = 0; i < 200; ++i)
        emoji += QString::fromUtf8("😀");
    field->lineEdit()->insert(emoji + QStringLiteral("é"));
    EXPECT_EQ(field->text(), emoji);
    EXPECT_EQ(in<QLabel>(d, "textFieldCount")->text(), QStringLiteral("200/200"));
    click(in<QPushButton>(d, "saveButton"));
    ASSERT_TRUE(until([&] { return count("POST", "/personal/goals") == 1; }));
    EXPECT_EQ(server.requestsTo("POST", "/personal/goals").at(0).body,
        QByteArray(R"({"title":")") + emoji.toUtf8() + R"(","target_date":null})");
    EXPECT_TRUE(reloaded(screen, "/personal/goals", 2));
}

TEST_F(ScreensTest, RoutineChipsPickedOutOfOrderSendAscendingDaysAndSaveWaitsForATime)
{
    server.on("GET", "/personal/routines", FakeResponse::json(200, routinesJson));
    server.on("POST", "/personal/routines", FakeResponse::json(201, "{}"));
    auto *screen = open<RoutinesScreen>();
    ASSERT_TRUE(settled(screen));
    EXPECT_EQ(row(screen, 0)->subtitleText()->text(), QStringLiteral("L X V · 07:30"));
    EXPECT_EQ(row(screen, 1)->subtitleText()->text(), QStringLiteral("D L · 22:00"));
    EXPECT_EQ(row(screen, 0)->leadingIcon(), QStringLiteral("repeat"));
    EXPECT_EQ(trailing(row(screen, 0))->toolTip(), QStringLiteral("Borrar rutina"));

    click(pageOf(screen)->addButton());
    QWidget *d = waitDialog();
    auto *save = in<QPushButton>(d, "saveButton");
    auto *time = in<QPushButton>(d, "timeButton");
    EXPECT_EQ(time->text(), QStringLiteral("Elegir hora"));
    typeInto(d, "nameField", QStringLiteral("Gimnasio"));
    for (int day : { 7, 1, 3 })
        click(in<FilterChip>(d, QStringLiteral("day%1").arg(day).toLatin1().constData()));
    EXPECT_FALSE(save->isEnabled()); // no time yet
    click(time);
    auto *picker = qobject_cast<TimePickerDialog *>(waitDialog());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->timeEdit()->time(), QTime(9, 0)); // the current time of day
    picker->timeEdit()->setTime(QTime(7, 5));
    click(picker->acceptButton());
    pump();
    EXPECT_EQ(time->text(), QStringLiteral("07:05"));
    EXPECT_TRUE(save->isEnabled());
    click(in<FilterChip>(d, "day7"));
    click(in<FilterChip>(d, "day7")); // off and on again
    click(save);
    ASSERT_TRUE(until([&] { return count("POST", "/personal/routines") == 1; }));
    EXPECT_EQ(server.requestsTo("POST", "/personal/routines").at(0).body,
        QByteArray(R"({"name":"Gimnasio","days":[1,3,7],"at_time":"07:05"})"));
    EXPECT_TRUE(reloaded(screen, "/personal/routines", 2));
}

// Days picked quickly one after the other: each click lands where its chip stood when the pointer
// set off, so no chip may grow when checked, no row wrap anew and the dialog not move.
TEST_F(ScreensTest, RoutineDayChipsHoldStillUnderQuickClicks)
{
    server.on("GET", "/personal/routines", FakeResponse::json(200, routinesJson));
    auto *screen = open<RoutinesScreen>();
    ASSERT_TRUE(settled(screen));
    click(pageOf(screen)->addButton());
    QWidget *d = waitDialog();
    ASSERT_TRUE(d);
    const QRect placed = d->geometry();
    std::vector<std::pair<FilterChip *, QPoint>> targets;
    std::vector<QRect> chipsBefore;
    for (int day = 1; day <= 7; ++day)
        chipsBefore.push_back(in<FilterChip>(d, QStringLiteral("day%1").arg(day).toLatin1().constData())->geometry());
    for (int day : { 7, 1, 3 }) {
        auto *chip = in<FilterChip>(d, QStringLiteral("day%1").arg(day).toLatin1().constData());
        ASSERT_TRUE(chip);
        targets.emplace_back(chip, chip->mapTo(root.get(), chip->rect().center()));
    }
    for (const auto &[chip, at] : targets) {
        QTest::mouseClick(root->windowHandle(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        EXPECT_EQ(d->geometry(), placed) << "the dialog stays where it opened";
    }
    for (const auto &[chip, at] : targets)
        EXPECT_TRUE(chip->isChecked()) << chip->objectName().toStdString();
    for (int day = 1; day <= 7; ++day)
        EXPECT_EQ(in<FilterChip>(d, QStringLiteral("day%1").arg(day).toLatin1().constData())->geometry(),
            chipsBefore[day - 1])
            << "day " << day << " kept its size and place";
    pump();
    EXPECT_EQ(d->geometry(), placed);
}

TEST_F(ScreensTest, ReminderRowsShowTheirDueLabelAndRepeat)
{
    server.on("GET", "/reminders", FakeResponse::json(200, remindersJson));
    auto *screen = open<RemindersScreen>();
    ASSERT_TRUE(settled(screen));
    const char *subtitles[] = { "05/03, 23:30", "Mañana, 08:00 · cada día", "Mañana, 20:00 · cada semana", "Hoy, 15:00" };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(row(screen, i)->subtitleText()->text(), QString::fromUtf8(subtitles[i]));
    }
    EXPECT_EQ(leading(row(screen, 0))->toolTip(), QStringLiteral("Marcar como hecho"));
    EXPECT_EQ(leading(row(screen, 0))->iconName(), QStringLiteral("check_circle_outline"));
    EXPECT_EQ(trailing(row(screen, 0))->toolTip(), QStringLiteral("Cancelar recordatorio"));
}

// The picker offers today to a year ahead; a time earlier than now today is taken and sent.
TEST_F(ScreensTest, ReminderDialogSendsTextMomentAndRepeat)
{
    server.on("GET", "/reminders", FakeResponse::json(200, "[]"));
    server.on("POST", "/reminders", FakeResponse::json(201, "{}"));
    auto *screen = open<RemindersScreen>();
    ASSERT_TRUE(settled(screen));
    for (bool weekly : { false, true }) {
        SCOPED_TRACE(weekly);
        click(pageOf(screen)->addButton());
        QWidget *d = waitDialog();
        auto *save = in<QPushButton>(d, "saveButton");
        auto *moment = in<QPushButton>(d, "momentButton");
        EXPECT_EQ(moment->text(), QStringLiteral("Elegir fecha y hora"));
        EXPECT_EQ(in<QComboBox>(d, "repeatBox")->currentText(), QStringLiteral("No repetir"));
        typeInto(d, "textField", QStringLiteral("Pagar el gas"));
        EXPECT_FALSE(save->isEnabled());
        click(moment);
        auto *dates = qobject_cast<DatePickerDialog *>(waitDialog());
        ASSERT_TRUE(dates);
        const QDate today = scheduler.now().date();
        EXPECT_EQ(dates->calendar()->minimumDate(), today);
        EXPECT_EQ(dates->calendar()->maximumDate(), today.addDays(365));
        click(dates->acceptButton());
        pump();
        auto *times = qobject_cast<TimePickerDialog *>(waitDialog());
        ASSERT_TRUE(times);
        times->timeEdit()->setTime(QTime(8, 0)); // before now
        click(times->acceptButton());
        pump();
        EXPECT_EQ(moment->text(), QStringLiteral("Hoy, 08:00"));
        if (weekly)
            in<QComboBox>(d, "repeatBox")->setCurrentIndex(2);
        ASSERT_TRUE(save->isEnabled());
        click(save);
        const int sent = weekly ? 2 : 1;
        ASSERT_TRUE(until([&] { return count("POST", "/reminders") == sent; }));
        const QByteArray at = "\"remind_at\":\"" + scheduler.now().date().toString(Qt::ISODate).toLatin1() + "T13:00:00.000Z\"";
        EXPECT_EQ(server.requestsTo("POST", "/reminders").back().body,
            QByteArray(R"({"text":"Pagar el gas",)") + at + (weekly ? R"(,"repeat":"weekly"})" : R"(,"repeat":"none"})"));
        ASSERT_TRUE(until([&] { return count("GET", "/reminders") == sent + 1; }));
        ASSERT_TRUE(settled(screen));
        pump();
    }
}

TEST_F(ScreensTest, CancelClosesEveryDialogWithNothingSent)
{
    server.on("GET", "/personal/goals", FakeResponse::json(200, "[]"));
    auto *screen = open<GoalsScreen>();
    ASSERT_TRUE(settled(screen));
    click(pageOf(screen)->addButton());
    QWidget *d = waitDialog();
    typeInto(d, "textField", QStringLiteral("Algo"));
    click(in<QPushButton>(d, "cancelButton"));
    pump();
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(server.requestCount(), 1);
}

// A failed change: its message in the snack bar, no reload, and what was typed is gone.
TEST_F(ScreensTest, FailedChangesShowTheirMessageAndReloadNothing)
{
    server.on("GET", "/reminders", FakeResponse::json(200, remindersJson));
    server.on("DELETE", "/reminders/m1", FakeResponse::error(409, "gone", "Ese recordatorio ya no existe."));
    server.on("POST", "/reminders", FakeResponse::error(422, "invalid", "La fecha no es válida."));
    auto *screen = open<RemindersScreen>();
    ASSERT_TRUE(settled(screen));
    click(trailing(row(screen, 0)));
    ASSERT_TRUE(until([&] { return snackShown(QStringLiteral("Ese recordatorio ya no existe.")); }));
    EXPECT_EQ(count("GET", "/reminders"), 1);
    EXPECT_EQ(pageOf(screen)->body(), PersonalListPage::Body::rows);
    EXPECT_EQ(server.requests().back().method, QByteArray("DELETE"));
}

TEST_F(ScreensTest, WithoutATokenAChangeSaysSignInAgainAndTheSessionStays)
{
    server.on("GET", "/personal/routines", FakeResponse::json(200, routinesJson));
    auto *screen = open<RoutinesScreen>();
    ASSERT_TRUE(settled(screen));
    await(tokens->clear());
    server.clearRequests();
    click(trailing(row(screen, 1)));
    ASSERT_TRUE(until([&] { return snackShown(QStringLiteral("Inicia sesión de nuevo.")); }));
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(pageOf(screen)->body(), PersonalListPage::Body::rows);
}

// Mended: a failure that is not an ApiFailure still reaches the user, and nothing reloads.
TEST_F(ScreensTest, AFailureThatIsNotAnApiFailureShowsTheFixedText)
{
    container = std::make_unique<ProviderContainer>(std::vector<Override> {
        overrideWithValue(tokenStoreProvider, std::shared_ptr<TokenStore>(tokens)),
        overrideWith(personalApiProvider,
            Provider<std::shared_ptr<PersonalApi>>::Factory(
                [](Ref &) -> std::shared_ptr<PersonalApi> { throw std::runtime_error("no client"); })),
        overrideWithValue(notesProvider, std::vector<Note> { { "n1", "Compra", "" } }),
    });
    container->attachTo(root.get());
    auto *screen = open<NotesScreen>();
    ASSERT_TRUE(settled(screen));
    click(trailing(row(screen, 0)));
    ASSERT_TRUE(until([&] { return snackShown(QStringLiteral("Revisa los datos e inténtalo de nuevo.")); }));
    EXPECT_EQ(pageOf(screen)->body(), PersonalListPage::Body::rows);
    EXPECT_EQ(server.requestCount(), 0);
}

// A list that cannot be read fails whole: the service's message, or the page's fixed text; the
// retry loads again.
TEST_F(ScreensTest, ListsThatFailToLoadShowTheirMessageAndRetry)
{
    struct Case
    {
        const char *name;
        FakeResponse answer;
        const char *message;
    };
    const Case cases[] = {
        { "missing key", FakeResponse::json(200, R"([{"id":"g1","title":"x"}])"), "No se pudo cargar." },
        { "object", FakeResponse::json(200, R"({"items":[]})"), "No se pudo cargar." },
        { "not an object", FakeResponse::json(200, R"([1])"), "No se pudo cargar." },
        { "bad date", FakeResponse::json(200, R"([{"id":"g1","title":"x","done":false,"target_date":"mañana"}])"),
            "No se pudo cargar." },
        { "empty body", FakeResponse::empty(200), "No se pudo cargar." },
        { "service", FakeResponse::error(503, "busy", "El servicio está ocupado."), "El servicio está ocupado." },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        int calls = 0;
        server.on("GET", "/personal/goals", [&](const RecordedRequest &) {
            return ++calls == 1 ? c.answer : FakeResponse::json(200, goalsJson);
        });
        auto *screen = open<GoalsScreen>();
        ASSERT_TRUE(settled(screen));
        ASSERT_EQ(pageOf(screen)->body(), PersonalListPage::Body::error);
        auto *error = qobject_cast<ScreenError *>(pageOf(screen)->stateWidget());
        ASSERT_TRUE(error);
        EXPECT_EQ(error->messageText()->text(), QString::fromUtf8(c.message));
        EXPECT_EQ(error->retryButton()->text(), QStringLiteral("Reintentar"));
        click(error->retryButton());
        ASSERT_TRUE(until([&] { return pageOf(screen)->body() == PersonalListPage::Body::rows; }));
        EXPECT_EQ(calls, 2);
        delete screen;
        pump(100);
    }
}

// Thousands of rows: only those in view are built, and scrolling reuses them.
TEST_F(ScreensTest, LongListsBuildOnlyTheRowsInView)
{
    QByteArray many = "[";
    for (int i = 0; i < 5000; ++i)
        many += (i ? "," : "") + QByteArray(R"({"id":"n)") + QByteArray::number(i) + R"(","title":"Nota )"
            + QByteArray::number(i) + R"(","body":"Contenido de la nota"})";
    many += "]";
    server.on("GET", "/personal/notes", FakeResponse::json(200, many));
    auto *screen = open<NotesScreen>();
    ASSERT_TRUE(settled(screen));
    PersonalRowList *list = pageOf(screen)->list();
    EXPECT_EQ(list->rowCount(), 5000);
    EXPECT_LT(list->builtCount(), 30);
    PersonalRowView *last = row(screen, 4999);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->titleText()->text(), QStringLiteral("Nota 4999"));
    EXPECT_LT(list->builtCount(), 30);
    EXPECT_LT(int(screen->findChildren<PersonalRowView *>().size()), 60);
}

// A list that overflows is measured once, at the width its scroll bar leaves; one that does not
// keeps the whole width. Either way every row in view is as wide as the view and as tall as it
// measures at that width.
TEST_F(ScreensTest, RowsAreMeasuredOnceAtTheWidthTheyShowAt)
{
    struct Case
    {
        int notes;
        bool scrolls;
    };
    for (const Case c : { Case { 2000, true }, Case { 2, false } }) {
        SCOPED_TRACE(c.notes);
        QByteArray notes = "[";
        for (int i = 0; i < c.notes; ++i)
            notes += (i ? "," : "") + QByteArray(R"({"id":"n)") + QByteArray::number(i) + R"(","title":"Nota )"
                + QByteArray::number(i) + R"( con un título que ocupa casi toda la fila o más de ella","body":")"
                + QByteArray(i % 3 == 0 ? "" : "Contenido de la nota, que en las filas estrechas pasa a una segunda línea") + "\"}";
        notes += "]";
        server.on("GET", "/personal/notes", FakeResponse::json(200, notes));
        auto *screen = open<NotesScreen>();
        ASSERT_TRUE(settled(screen));
        pump();
        PersonalRowList *list = pageOf(screen)->list();
        ASSERT_EQ(list->rowCount(), c.notes);
        EXPECT_EQ(list->verticalScrollBar()->isVisible(), c.scrolls);
        if (c.scrolls) {
            EXPECT_EQ(list->measureCount(), 1);
        }
        const int width = list->viewport()->width();
        for (int i = 0; i < std::min(c.notes, 5); ++i) {
            PersonalRowView *view = list->viewOf(i);
            ASSERT_TRUE(view);
            EXPECT_EQ(view->width(), width);
            EXPECT_EQ(view->height(), PersonalRowView::heightFor(list->rows()[std::size_t(i)], width));
        }
        delete screen;
        pump();
    }
}

// The event dialog of the calendar and the study page: "Guardar" waits for a title that is not
// blank and a moment; the study box starts as the page says and the draft takes what it holds.
TEST_F(ScreensTest, EventDialogWaitsForATitleAndAMomentAndTakesTheStudyBox)
{
    for (bool study : { false, true }) {
        SCOPED_TRACE(study);
        std::optional<EventDraft> got;
        bool closed = false;
        launch([&, study]() -> QCoro::Task<> {
            got = co_await DialogHost::of(root.get())->showFor<EventDraft>(new EventDialog(study));
            closed = true;
        });
        QWidget *d = waitDialog();
        ASSERT_TRUE(d);
        EXPECT_EQ(in<QLabel>(d, "kivoDialogTitle")->text(), QStringLiteral("Nuevo evento"));
        auto *box = in<QCheckBox>(d, "studyBox");
        EXPECT_EQ(box->text(), QStringLiteral("Sesión de estudio"));
        EXPECT_EQ(box->isChecked(), study);
        auto *save = in<QPushButton>(d, "saveButton");
        typeInto(d, "titleField", QStringLiteral("   "));
        click(in<QPushButton>(d, "momentButton"));
        auto *dates = qobject_cast<DatePickerDialog *>(waitDialog());
        ASSERT_TRUE(dates);
        dates->calendar()->setSelectedDate(scheduler.now().date().addDays(1));
        click(dates->acceptButton());
        pump();
        auto *times = qobject_cast<TimePickerDialog *>(waitDialog());
        ASSERT_TRUE(times);
        times->timeEdit()->setTime(QTime(18, 30));
        click(times->acceptButton());
        pump();
        EXPECT_EQ(in<QPushButton>(d, "momentButton")->text(), QStringLiteral("Mañana, 18:30"));
        EXPECT_FALSE(save->isEnabled()); // blanks only
        typeInto(d, "titleField", QStringLiteral("Repaso"));
        EXPECT_TRUE(save->isEnabled());
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Space);
        click(save);
        ASSERT_TRUE(until([&] { return closed; }));
        ASSERT_TRUE(got);
        EXPECT_EQ(got->title, QStringLiteral("Repaso"));
        EXPECT_EQ(got->moment, QDateTime(scheduler.now().date().addDays(1), QTime(18, 30)));
        EXPECT_EQ(got->study, !study);
        pump();
    }
}

// Kept: the dialog has closed before the request; when it fails, its message shows and what was
// typed is gone (the next dialog starts empty).
TEST_F(ScreensTest, AFailedCreateKeepsNothingOfWhatWasTyped)
{
    server.on("GET", "/personal/goals", FakeResponse::json(200, "[]"));
    server.on("POST", "/personal/goals", FakeResponse::error(422, "invalid", "La meta no es válida."));
    auto *screen = open<GoalsScreen>();
    ASSERT_TRUE(settled(screen));
    click(pageOf(screen)->addButton());
    QWidget *d = waitDialog();
    typeInto(d, "textField", QStringLiteral("Correr"));
    QTest::keyClick(in<KivoTextField>(d, "textField")->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(until([&] { return snackShown(QStringLiteral("La meta no es válida.")); }));
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(count("GET", "/personal/goals"), 1);
    pump();
    click(pageOf(screen)->addButton());
    d = waitDialog();
    EXPECT_TRUE(in<KivoTextField>(d, "textField")->text().isEmpty());
    EXPECT_FALSE(in<QPushButton>(d, "saveButton")->isEnabled());
}

// What an edit past the limit keeps: the start of what was typed or pasted that still fits, on
// whole characters, where it was put.
TEST(TypedLimitTest, KeepsWhatFitsOfTheInsert)
{
    const QString e = QString::fromUtf8("é");
    const QString face = QString::fromUtf8("😀");
    struct Case
    {
        QString before, after;
        int max;
        QString kept;
        int cursor;
    };
    const Case cases[] = {
        { "abc", "abcd", 3, "abc", 3 }, // typed at the end
        { "abc", "abXYZc", 4, "abXc", 3 }, // pasted in the middle
        { "ab", "ab" + face + face, 3, "ab" + face, 4 }, // an emoji is one
        { "ab", "ab" + e + e, 3, "ab" + e, 3 },
        { "abc", "xyz", 3, "xyz", 3 }, // replaced, within the limit
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.after.toStdString());
        int cursor = -1;
        EXPECT_EQ(TypedLimit::fit(c.before, c.after, c.max, &cursor), c.kept);
        EXPECT_EQ(cursor, c.cursor);
    }
}

// Service text of any length keeps a row at two lines of title and two of subtitle, cut with "…".
TEST_F(ScreensTest, LongTextsStayWithinTwoLinesEach)
{
    const QByteArray word = QByteArray("palabra ").repeated(4000);
    const QByteArray unbroken = QByteArray("x").repeated(20000);
    server.on("GET", "/personal/notes",
        FakeResponse::json(200, "[{\"id\":\"n1\",\"title\":\"" + word + "\",\"body\":\"" + unbroken + "\"}]"));
    auto *screen = open<NotesScreen>();
    ASSERT_TRUE(settled(screen));
    PersonalRowView *r = row(screen, 0);
    ASSERT_TRUE(r);
    const int width = r->titleText()->width();
    EXPECT_EQ(r->titleText()->lineCount(width), 2);
    EXPECT_TRUE(r->titleText()->isCut(width));
    EXPECT_EQ(r->subtitleText()->lineCount(r->subtitleText()->width()), 2);
    EXPECT_TRUE(r->subtitleText()->isCut(r->subtitleText()->width()));
    EXPECT_LE(r->height(), 140);
    EXPECT_LE(screen->width(), root->width()); // nothing widened
}

// A row paints its texts itself, as the labels it stands for did: every line of the title, then of
// the subtitle, in their fonts and colours, each inside its text's place, which lies between the
// leading slot and the trailing button; in a light and a dark window, at several widths, with and
// without the row's buttons; and again after the row is bound to another one.
TEST_F(ScreensTest, RowsPaintTheirTextsLineByLineInTheirPlaces)
{
    const QString longTitle = QStringLiteral("Cosas que revisar con el gestor antes de presentar el trimestre y algo más");
    const QString longBody = QStringLiteral("palabra ").repeated(40);
    struct Case
    {
        const char *name;
        QString title, subtitle;
        bool leadingIcon, leadingButton, trailing;
    };
    const Case cases[] = {
        { "a title alone", QStringLiteral("Recetas"), {}, false, false, true },
        { "a title and a subtitle", QStringLiteral("Compra"), QStringLiteral("Leche y pan"), false, false, true },
        { "both cut", longTitle + longTitle, longBody, false, false, true },
        { "a leading icon", longTitle, QStringLiteral("Hoy, 19:30"), true, false, false },
        { "both buttons", longTitle, longBody, false, true, true },
        { "right to left, with breaks", QString::fromUtf8("مرحبا بالعالم كله"), QStringLiteral("línea\nsegunda"), false, false, false },
        { "markup", QStringLiteral("<b>Hola</b> <img src=x>"), QStringLiteral("<i>sí</i>"), false, false, true },
    };
    for (const AppTheme &theme : { AppTheme::light(), AppTheme::dark() }) {
        QWidget window;
        theme.applyTo(&window);
        PersonalRowView view(&window);
        for (int width : { 280, 640, 1100 }) {
            for (const Case &c : cases) {
                SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(width));
                PersonalRow row;
                row.title = c.title;
                row.subtitle = c.subtitle;
                if (c.leadingIcon)
                    row.leadingIcon = QStringLiteral("event");
                if (c.leadingButton)
                    row.leadingButton = RowButton { QStringLiteral("check_circle"), QStringLiteral("Hecho"), true, [] {} };
                if (c.trailing)
                    row.trailing = RowButton { QStringLiteral("delete_outline"), QStringLiteral("Borrar"), true, [] {} };
                row.onTap = [] {};
                view.setGeometry(0, 0, width, PersonalRowView::heightFor(row, width));
                view.bind(row);
                const AppPalette colors = AppPalette::of(&view);
                struct Line
                {
                    const RowText *text;
                    QString shown;
                    int index;
                };
                std::vector<Line> expected;
                for (const RowText *text : { view.titleText(), view.subtitleText() }) {
                    if (!text->isVisible())
                        continue;
                    const QStringList lines = text->lines(text->width());
                    for (int i = 0; i < lines.size(); ++i)
                        expected.push_back({ text, lines[i], i });
                }
                EXPECT_EQ(view.subtitleText()->isVisible(), !c.subtitle.isEmpty());
                // The row's own paint, without its buttons' icons; a line's runs (the isolate marks
                // may come from another font) joined.
                const PaintedTexts runs(&view, {});
                std::vector<PaintedTexts::Run> painted;
                int icons = 0;
                for (const PaintedTexts::Run &run : runs.runs()) {
                    // The leading icon, in its slot.
                    if (c.leadingIcon && run.at.x() < 8 + 40) {
                        EXPECT_EQ(run.color, colors.accent);
                        ++icons;
                        continue;
                    }
                    if (!painted.empty() && painted.back().at.y() == run.at.y() && painted.back().color == run.color)
                        painted.back().text += run.text;
                    else
                        painted.push_back(run);
                }
                EXPECT_EQ(icons > 0, c.leadingIcon);
                ASSERT_EQ(painted.size(), expected.size());
                int right = width;
                if (c.trailing)
                    right = view.trailingButton()->geometry().left();
                const int left = c.leadingButton ? view.leadingButton()->geometry().right() + 1 : c.leadingIcon ? 48 : 0;
                for (std::size_t i = 0; i < expected.size(); ++i) {
                    const PaintedTexts::Run &run = painted[i];
                    const Line &line = expected[i];
                    const QRect place = line.text->geometry();
                    EXPECT_EQ(run.text, line.shown);
                    EXPECT_EQ(run.color, line.text == view.titleText() ? colors.text : colors.mutedText);
                    EXPECT_EQ(run.font.pixelSize(), line.text->font().pixelSize());
                    EXPECT_EQ(run.font.weight(), line.text->font().weight());
                    EXPECT_GE(place.left(), left);
                    EXPECT_LE(place.right(), right);
                    // What shows of a wrapped line ends before the blank it broke at.
                    QString ink = run.text;
                    while (ink.endsWith(u' '))
                        ink.chop(1);
                    EXPECT_LE(QFontMetricsF(line.text->font()).horizontalAdvance(ink), place.width() + 0.5);
                    // The baseline of line i stands in the i-th line of the text's place.
                    const qreal step = qreal(place.height()) / qreal(line.text->lineCount(place.width()));
                    EXPECT_GT(run.at.y(), place.top() + step * line.index);
                    EXPECT_LE(run.at.y(), place.top() + step * (line.index + 1));
                    EXPECT_GE(run.at.x(), place.left());
                }
                EXPECT_LE(view.titleText()->lineCount(view.titleText()->width()), 2);
                EXPECT_LE(view.subtitleText()->lineCount(view.subtitleText()->width()), 2);
            }
        }
    }
}

// The lines a row's text takes, counted without laying it out where that is sure, are the lines it
// takes laid out as it is shown (isolated, breaks as blanks), at most two; a label keeps its count
// only for the text, font and width it was laid out for.
TEST(RowTextLines, CountedAsLaidOutAndKeptOnlyForTheSameTextFontAndWidth)
{
    const auto laidOut = [](const QString &text, const QFont &font, int width) {
        if (text.isEmpty())
            return 0;
        QString shown = PlainLabel::isolate(text);
        for (QChar &c : shown)
            if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                c = u' ';
        QTextLayout layout(shown, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        int lines = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid() && lines < 2; line = layout.createLine()) {
            line.setLineWidth(width);
            ++lines;
        }
        layout.endLayout();
        return std::max(1, lines);
    };
    const QString texts[] = { QStringLiteral("Lista de la compra (12)"),
        QStringLiteral("Cosas que revisar con el gestor antes de presentar el trimestre (1999)"),
        QStringLiteral("Calabaza asada, crema de castañas y un bizcocho de manzana."), QStringLiteral("Recetas"),
        QString::fromUtf8("Vale 👍"), QStringLiteral("línea\nsegunda línea"), QString::fromUtf8("مرحبا بالعالم كله"),
        QStringLiteral("pre-venta/otoño \"especial\""), QString(400, u'x'), QStringLiteral("palabra ").repeated(60) };
    const QFont fonts[] = { textStyle(TextStyle::bodyLarge, 500), textStyle(TextStyle::bodyMedium) };
    for (const QFont &font : fonts)
        for (const QString &text : texts)
            for (int width = 30; width <= 900; width += 7) {
                SCOPED_TRACE(text.left(40).toStdString() + " at " + std::to_string(width));
                ASSERT_EQ(RowText::lineCount(text, font, width, 2), laidOut(text, font, width));
            }

    RowText label(2);
    label.setFont(fonts[0]);
    const struct
    {
        QString text;
        int pixelSize;
        int width;
    } steps[] = { { texts[3], 16, 400 }, { texts[1], 16, 400 }, { texts[1], 16, 900 }, { texts[1], 40, 900 },
        { texts[3], 40, 900 }, { texts[3], 40, 60 } };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.text.toStdString() + " " + std::to_string(step.pixelSize) + " px at " + std::to_string(step.width));
        QFont font = fonts[0];
        font.setPixelSize(step.pixelSize);
        label.setFont(font);
        label.setText(step.text);
        EXPECT_EQ(label.lineCount(step.width), laidOut(step.text, font, step.width));
    }
}

// The dialog is made before it has a window: its captions take the colours of the one it opens in.
TEST_F(ScreensTest, DialogCaptionsTakeTheThemeOfTheWindowTheyOpenIn)
{
    AppTheme::dark().applyTo(root.get());
    auto *dialog = new EventDialog(false);
    launch([this, dialog]() -> QCoro::Task<> { (void)co_await DialogHost::of(root.get())->show(dialog); });
    drainEvents();
    const QList<QLabel *> labels = dialog->findChildren<QLabel *>();
    int captions = 0;
    const QString light = AppTheme::light().colors().mutedText.name();
    const QString dark = AppTheme::dark().colors().mutedText.name();
    for (QLabel *l : labels)
        if (l->styleSheet().contains(light) || l->styleSheet().contains(dark)) {
            ++captions;
            EXPECT_TRUE(l->styleSheet().contains(dark)) << l->text().toStdString();
        }
    EXPECT_GT(captions, 0);
    DialogHost::done(dialog);
    drainEvents();
}

namespace {

std::vector<PersonalRow> sharedLineRows(const QString &stem, int count)
{
    const QString subtitles[] = { QStringLiteral("Cada día, 08:00"), QStringLiteral("Hoy, 20:00"), QString() };
    std::vector<PersonalRow> rows;
    for (int i = 0; i < count; ++i) {
        PersonalRow row;
        row.title = QStringLiteral("%1 %2").arg(stem).arg(i);
        row.subtitle = subtitles[i % 3];
        rows.push_back(std::move(row));
    }
    return rows;
}

// A personal list shown in a window of its own at a width, as it paints.
struct ShownRows : kivo::test::ShownList<PersonalRowList>
{
    explicit ShownRows(int width) : ShownList(width, 400) { }
};

// Rows that share the lines they paint, and keep them, paint what rows laid out afresh paint: after
// new rows of the same count, at another width, scrolled and back.
TEST(PersonalRowLinesTest, SharedAndKeptLinesFollowTheRowsAndTheWidth)
{
    ShownRows kept(640);
    kept.list->setRows(sharedLineRows(QStringLiteral("Regar las plantas"), 30));
    kept.painted();
    kept.list->setRows(sharedLineRows(QStringLiteral("Pagar el gas"), 30));
    ShownRows fresh(640);
    fresh.list->setRows(sharedLineRows(QStringLiteral("Pagar el gas"), 30));
    EXPECT_EQ(kept.painted(), fresh.painted());
    for (ShownRows *shown : { &kept, &fresh }) {
        shown->window.resize(380, 400);
        shown->list->setGeometry(shown->window.rect());
    }
    EXPECT_EQ(kept.painted(), fresh.painted());
    for (const int at : { 900, 0 }) {
        for (ShownRows *shown : { &kept, &fresh })
            shown->list->verticalScrollBar()->setValue(at);
        EXPECT_EQ(kept.painted(), fresh.painted());
    }
}

// The lines of rows painted on a plain card keep their pixels: painted again they come out as they
// did, and as the rows of a list painted for the first time, light and dark, wide and narrow.
TEST(PersonalRowLinesTest, LinesPaintedOnAPlainCardKeepTheirPixels)
{
    for (const bool dark : { false, true })
        for (const int width : { 640, 380 }) {
            SCOPED_TRACE(testing::Message() << (dark ? "dark " : "light ") << width);
            ShownRows kept(width);
            if (dark)
                AppTheme::dark().applyTo(&kept.window);
            kept.list->setRows(sharedLineRows(QStringLiteral("Regar las plantas"), 30));
            const QImage first = kept.painted();
            int pictured = 0;
            for (int i = 0; i < kept.list->rowCount(); ++i)
                if (const PersonalRowView *view = kept.list->viewOf(i);
                    view && kept.list->viewport()->rect().contains(view->geometry())) {
                    EXPECT_TRUE(view->titleText()->isPictured()) << i;
                    ++pictured;
                }
            EXPECT_GT(pictured, 3);
            EXPECT_EQ(kept.painted(), first);
            ShownRows fresh(width);
            if (dark)
                AppTheme::dark().applyTo(&fresh.window);
            fresh.list->setRows(sharedLineRows(QStringLiteral("Regar las plantas"), 30));
            EXPECT_EQ(fresh.painted(), first);
        }
}

// Scrolling binds the rows that leave to the rows that come, in place: none is hidden and shown
// again, a button's tooltip is set only when it changes, and each row shows its own texts.
TEST(PersonalRowLinesTest, ScrollingBindsTheLeavingRowsInPlace)
{
    ShownRows shown(640);
    std::vector<PersonalRow> rows = sharedLineRows(QStringLiteral("Regar las plantas"), 200);
    for (PersonalRow &row : rows) {
        // Rows of one height: as many in view at each step.
        if (row.subtitle.isEmpty())
            row.subtitle = QStringLiteral("Mañana, 07:00");
        row.trailing = RowButton { QStringLiteral("delete_outline"), QStringLiteral("Borrar nota"), true, [] {} };
    }
    shown.list->setRows(rows);
    (void)shown.painted();
    // Scrolled into the list first: as many rows are built above the view as below it.
    const int pitch = shown.list->viewOf(1)->y() - shown.list->viewOf(0)->y();
    QScrollBar *bar = shown.list->verticalScrollBar();
    bar->setValue(10 * pitch);
    (void)shown.painted();
    struct Counter : QObject
    {
        int shownOrHidden = 0;
        int tooltips = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            shownOrHidden += e->type() == QEvent::Show || e->type() == QEvent::Hide;
            tooltips += e->type() == QEvent::ToolTipChange;
            return false;
        }
    } counter;
    for (PersonalRowView *view : shown.list->findChildren<PersonalRowView *>()) {
        view->installEventFilter(&counter);
        view->trailingButton()->installEventFilter(&counter);
    }
    const int built = shown.list->builtCount();
    for (int step = 0; step < 40; ++step) {
        bar->setValue(bar->value() + pitch);
        (void)shown.painted();
    }
    EXPECT_EQ(counter.shownOrHidden, 0);
    EXPECT_EQ(counter.tooltips, 0);
    EXPECT_EQ(shown.list->builtCount(), built);
    int inView = 0;
    for (int i = 0; i < shown.list->rowCount(); ++i)
        if (const PersonalRowView *view = shown.list->viewOf(i)) {
            EXPECT_EQ(view->titleText()->text(), rows[std::size_t(i)].title);
            EXPECT_EQ(view->subtitleText()->text(), rows[std::size_t(i)].subtitle);
            EXPECT_TRUE(view->isVisible());
            ++inView;
        }
    EXPECT_GT(inView, 3);
    EXPECT_EQ(shown.painted(), [&] {
        ShownRows fresh(640);
        fresh.list->setRows(rows);
        fresh.list->verticalScrollBar()->setValue(bar->value());
        return fresh.painted();
    }());
}

// A line the rows in view share outlives the lines of the rows scrolled by: a long list of
// titles of their own fills the kept lines again and again.
TEST(PersonalRowLinesTest, ALineRowsHoldOutlivesTheLinesNoRowHolds)
{
    QImage device(10, 10, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&device);
    painter.setFont(textStyle(TextStyle::bodyMedium));
    SharedLines lines;
    const std::shared_ptr<const DrawnLine> held = lines.line(QStringLiteral("Harina, azúcar, mantequilla."), painter);
    for (int i = 0; i < 300; ++i)
        (void)lines.line(QStringLiteral("Lista de la compra (%1)").arg(i), painter);
    EXPECT_EQ(lines.line(QStringLiteral("Harina, azúcar, mantequilla."), painter).get(), held.get());
}

} // namespace
