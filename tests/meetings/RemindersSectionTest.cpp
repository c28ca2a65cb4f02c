/*
 * Puts a RemindersSection in a column of 400 by 600 and checks the room it takes, the rows it
 * lists and the requests it makes. The tests script the fake server's answers first and then call
 * open(), since the section loads when it is made. They wait with spinUntil until the rows have
 * come, and they move the scheduler by hand where a notice has to run out.
 */
#include "MeetingsFixture.h"

#include "core/widgets/IconButton.h"
#include "features/reminders/data/RemindersApi.h"
#include "features/reminders/presentation/RemindersSection.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

namespace {

class RemindersSectionTest : public MeetingsTest
{
protected:
    RemindersSection *open()
    {
        holder = new QWidget(root.get());
        auto *column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        section = new RemindersSection(*container, holder);
        column->addWidget(section);
        column->addStretch();
        holder->setGeometry(0, 0, 400, 600);
        holder->show();
        return section;
    }
    // Runs the column's pending layout before reading the height, which would otherwise be that of
    // an earlier pass. The stretch below the section takes the spare height, so a section with
    // nothing to show can come out at 0 instead of being handed the full 600.
    int room()
    {
        holder->layout()->activate();
        return section->height();
    }
    static Json reminders()
    {
        return Json::array({ { { "id", "r-1" }, { "text", "Llamar a la gestoría" }, { "remind_at", "2026-03-02T08:00:00" },
                                 { "repeat", "none" } },
            { { "id", "r-2" }, { "text", "Sacar la basura" }, { "remind_at", "2026-03-03T21:00:00" }, { "repeat", "weekly" } } });
    }
    QWidget *holder = nullptr;
    RemindersSection *section = nullptr;
};

TEST_F(RemindersSectionTest, NothingToShowTakesNoRoom)
{
    struct Case
    {
        const char *name;
        FakeResponse answer;
    };
    const Case cases[] = { { "empty", FakeResponse::json(200, "[]") }, { "loading", FakeResponse::hanging() },
        { "failed", FakeResponse::error(500, "server_unavailable", "Fallo") } };
    for (const Case &c : cases) {
        remindersAnswer = c.answer;
        open();
        ASSERT_TRUE(server.waitForRequests(1)) << c.name;
        settle();
        EXPECT_EQ(room(), 0) << c.name;
        EXPECT_TRUE(section->shown().empty()) << c.name;
        // The holder owns the section, so both go here. Flushing the container's releases then
        // drops the state nobody listens to any more, and the next case starts from a load of its
        // own.
        delete holder;
        settle();
        container->flushReleases();
    }
}

TEST_F(RemindersSectionTest, MarkingOneDoneSendsAndLoadsAgain)
{
    setReminders(reminders());
    open();
    ASSERT_TRUE(spinUntil([&] { return section->shown().size() == 2; }));
    EXPECT_GT(room(), 0);
    auto *done = section->doneButton(QStringLiteral("r-1"));
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->toolTip(), "Marcar como hecho");
    // The shorter list is in place before the click, because the reload follows the POST. It holds
    // r-2 alone, so the count going from 2 to 1 shows that the second answer arrived.
    setReminders(Json::array({ reminders()[1] }));
    const int before = server.requestCount();
    QTest::mouseClick(done, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return section->shown().size() == 1; }));
    // Two requests are due after the click: the POST and the GET that reloads. With the GET made
    // on opening, that gives the two counted below.
    waitQuiet(before + 2);
    const auto posts = sent("POST");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].path(), "/reminders/r-1/done");
    EXPECT_EQ(bodyOf(posts[0]), Json::object());
    EXPECT_EQ(gets("/reminders"), 2) << "then one GET";
}

TEST_F(RemindersSectionTest, ARefusalWaitsBehindTheSnackBarShown)
{
    setReminders(reminders());
    server.on("POST", "/reminders/r-1/done", FakeResponse::error(404, "not_found", "El recordatorio ya no existe."));
    open();
    ASSERT_TRUE(spinUntil([&] { return section->shown().size() == 2; }));
    // A notice already on screen makes the refusal queue, which is what the waiting count of 1
    // shows.
    SnackBarHost::of(root.get())->show(QStringLiteral("Otro aviso"));
    QTest::mouseClick(section->doneButton(QStringLiteral("r-1")), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return SnackBarHost::of(root.get())->waitingCount() == 1; }));
    EXPECT_EQ(snackText(), "Otro aviso");
    EXPECT_EQ(section->shown().size(), 2u) << "the list stays";
    scheduler.advance(4100ms);
    drainEvents();
    EXPECT_EQ(snackText(), "El recordatorio ya no existe.");
}

} // namespace

namespace {
// Rows with air around them: the heading stands clear of the first row, each row is at least a
// two-line list line high and apart from the next, and a one-line text sits right above its moment,
// the pair centred on the row.
TEST_F(RemindersSectionTest, RowsKeepTheListRhythm)
{
    setReminders(reminders());
    open();
    ASSERT_TRUE(spinUntil([&] { return section->shown().size() == 2; }));
    room();
    auto rowOf = [&](const char *id) { return section->doneButton(QString::fromLatin1(id))->parentWidget(); };
    QWidget *first = rowOf("r-1");
    QWidget *second = rowOf("r-2");
    EXPECT_GE(first->height(), 52);
    // QRect::bottom() is the last row of pixels inside. A first row ending at 51 and a second
    // starting at 55 differ by 4 and have 3 free pixels between them.
    EXPECT_GE(second->y() - first->geometry().bottom(), 4);
    auto *heading = section->findChild<QLabel *>();
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text(), QStringLiteral("Mis recordatorios"));
    EXPECT_GE(first->y() - heading->geometry().bottom(), 12);
    auto *text = first->findChild<QWidget *>(QStringLiteral("text-r-1"));
    ASSERT_NE(text, nullptr);
    QLabel *due = nullptr;
    // The moment's label is told from the others by having no object name.
    for (auto *l : first->findChildren<QLabel *>())
        if (l->objectName().isEmpty())
            due = l;
    ASSERT_NE(due, nullptr);
    EXPECT_LE(due->y() - text->geometry().bottom(), 6);
    const int above = text->y();
    const int below = first->height() - due->geometry().bottom();
    EXPECT_LE(std::abs(above - below), 3);
}
} // namespace
