// The client's API objects against the stand-in service: every sample answer of the team-work
// areas reads strictly, and the changes the screens send are accepted.
#include "StandinService.h"
#include "TeamworkFixture.h"

#include "features/meetings/application/MeetingsController.h"
#include "features/messages/application/ThreadController.h"
#include "features/notifications/data/NotificationsApi.h"
#include "features/reminders/data/RemindersApi.h"
#include "features/tasks/application/TasksController.h"
#include "features/team/application/TeamController.h"
#include "features/team/data/TeamReportProvider.h"

#include <QImage>

using namespace kivo;
using namespace kivo::test;

namespace {

class Standin : public StandinFixture
{
protected:
    // Signs the sample account in and builds a container that uses its token.
    void signIn(const char *user, const char *password)
    {
        // The login answer yields a token, and the container is built around a store holding it. A
        // test must therefore sign in before it reads its first provider from the container.
        container = standin.containerFor(std::make_shared<TestTokenStore>(tokenOf(standin.login(user, password))));
    }
};

TEST_F(Standin, EverySampleAnswerReadsStrictlyForTheOwner)
{
    signIn("ana", "ana-demo-2026");
    const auto tasksApi = container->read(tasksApiProvider);
    for (TaskView view :
        { TaskView::all, TaskView::pending, TaskView::completed, TaskView::priority, TaskView::mine })
        EXPECT_NO_THROW(finish(tasksApi->list(view))) << wire(view).toStdString();
    // The full list serves several checks below, and front() on an empty one would be undefined,
    // hence the assertion.
    const auto all = finish(tasksApi->list(TaskView::all));
    ASSERT_FALSE(all.empty());
    // Sets drop repeats, so a size of 3 means three different values were seen, however many tasks
    // there are.
    std::set<TaskStatus> statuses;
    std::set<TaskPriority> priorities;
    for (const Task &t : all) {
        statuses.insert(t.status);
        priorities.insert(t.priority);
    }
    EXPECT_EQ(statuses.size(), 3u) << "tasks in every status";
    EXPECT_EQ(priorities.size(), 3u) << "and every priority";
    // The summary's count and the length of the list come from separate requests and must agree.
    // The cast avoids comparing a signed with an unsigned number.
    EXPECT_EQ(finish(tasksApi->summary()).all, qint64(all.size()));
    EXPECT_FALSE(finish(tasksApi->workload()).empty());
    EXPECT_FALSE(finish(tasksApi->detail(all.front().id)).events.empty());

    const auto meetingsApi = container->read(meetingsApiProvider);
    const auto upcoming = finish(meetingsApi->list(MeetingView::upcoming));
    EXPECT_FALSE(upcoming.empty());
    EXPECT_FALSE(finish(meetingsApi->list(MeetingView::past)).empty());
    EXPECT_NO_THROW(finish(meetingsApi->summary()));

    const auto messagesApi = container->read(messagesApiProvider);
    const auto inbox = finish(messagesApi->conversations());
    ASSERT_FALSE(inbox.empty());
    EXPECT_GT(finish(messagesApi->unread()), 0);
    // Remembers that a photo was met at all. Without it, an inbox holding no photos would skip the
    // picture check and still pass.
    bool photo = false;
    for (const Conversation &c : inbox)
        for (const ChatMessage &m : finish(messagesApi->history(c.personId)))
            if (m.hasPhoto) {
                const QByteArray bytes = finish(messagesApi->photo(m.id));
                // Bytes that cannot be decoded give a null image of width 0, so this one
                // comparison checks both that the picture decodes and that it is large enough.
                EXPECT_GE(QImage::fromData(bytes).width(), 640) << "a believable picture";
                photo = true;
            }
    EXPECT_TRUE(photo);

    const auto teamApi = container->read(teamApiProvider);
    const TeamData team = finish(teamApi->load());
    EXPECT_TRUE(team.canManage);
    EXPECT_GE(team.members.size(), 3u);
    EXPECT_NO_THROW(finish(teamApi->company()));
    EXPECT_FALSE(finish(container->read(remindersApiProvider)->list()).empty());
    EXPECT_FALSE(finish(container->read(notificationsApiProvider)->pending()).empty());

    // The subscription is held to the end of the test, so the report stays watched while it loads.
    // The callback is empty because the state is read from the container instead.
    Subscription report = container->watch(teamReportProvider, [](const auto &) {});
    // Loading ends with a value or with an error. The wait only shows that it ended; the line
    // after it shows that it ended well.
    ASSERT_TRUE(spinUntil([&] { return !container->read(teamReportProvider).isLoading(); }));
    EXPECT_TRUE(container->read(teamReportProvider).hasValue());
}

TEST_F(Standin, TheChangesTheScreensSendAreAccepted)
{
    signIn("ana", "ana-demo-2026");
    const auto tasksApi = container->read(tasksApiProvider);
    // The due date is counted from the current time, so it lies ahead whenever the test runs. The
    // same draft is used to create a task and then to overwrite one.
    const TaskDraft draft { QStringLiteral("Probar el horno nuevo"), QString(), TaskPriority::high,
        QDateTime::currentDateTime().addDays(1), { QStringLiteral("u-carla") } };
    EXPECT_NO_THROW(finish(tasksApi->create(draft)));
    const auto pending = finish(tasksApi->list(TaskView::pending));
    ASSERT_FALSE(pending.empty());
    // The id comes from the pending list, so this may be a different task from the one just
    // created. Removing comes last because the update and the status change need the task to
    // exist.
    EXPECT_NO_THROW(finish(tasksApi->update(pending.front().id, draft)));
    EXPECT_NO_THROW(finish(tasksApi->setStatus(pending.front().id, TaskStatus::completed)));
    EXPECT_NO_THROW(finish(tasksApi->remove(pending.front().id)));

    const auto meetingsApi = container->read(meetingsApiProvider);
    // The end is left unset, so this also covers a meeting with a start only.
    const MeetingDraft meeting { QStringLiteral("Pedido de Navidad"), QString(),
        QDateTime::currentDateTime().addDays(2), std::nullopt, true,
        QStringLiteral("https://meet.demo.kivo/navidad"), 10, { QStringLiteral("u-bruno") } };
    EXPECT_NO_THROW(finish(meetingsApi->create(meeting)));
    const auto upcoming = finish(meetingsApi->list(MeetingView::upcoming));
    ASSERT_FALSE(upcoming.empty());
    EXPECT_NO_THROW(finish(meetingsApi->update(upcoming.front().id, meeting)));
    // Cancelling follows the update for the same reason: both go to the first upcoming meeting.
    EXPECT_NO_THROW(finish(meetingsApi->cancel(upcoming.front().id)));

    const auto messagesApi = container->read(messagesApiProvider);
    EXPECT_NO_THROW(
        finish(messagesApi->send(QStringLiteral("u-bruno"), QStringLiteral("¿Llegó la harina?"))));
    // The length is given as 8, and the content is just the PNG signature with no image behind it.
    // The service is thus expected to accept a photo by these first bytes, without a full picture.
    // The plain text sent next has no such start and must raise ApiFailure.
    EXPECT_NO_THROW(
        finish(messagesApi->sendPhoto(QStringLiteral("u-bruno"), QStringLiteral("foto.png"), QByteArray("\x89PNG\r\n\x1a\n", 8))));
    // What is no picture is refused with a Spanish message.
    EXPECT_THROW(finish(messagesApi->sendPhoto(QStringLiteral("u-bruno"), QStringLiteral("nota.txt"), "hola")), ApiFailure);
    EXPECT_NO_THROW(finish(messagesApi->markRead(QStringLiteral("u-bruno"))));

    const auto teamApi = container->read(teamApiProvider);
    const MemberDraft person { QStringLiteral("hugo"), std::nullopt, QStringLiteral("Hugo Sanz"),
        QStringLiteral("employee") };
    // The answer is kept because the later calls need the new member's id. Creating the member and
    // resetting the password must each give back a temporary password that is not empty.
    const TemporaryAccess added = finish(teamApi->create(person));
    EXPECT_FALSE(added.temporaryPassword.isEmpty());
    EXPECT_FALSE(finish(teamApi->resetPassword(added.member.id)).temporaryPassword.isEmpty());
    EXPECT_NO_THROW(finish(teamApi->disable(added.member.id)));
    // The edit comes after the member was disabled and must still be accepted. Its body is built
    // from the member as it was when created and from the same draft.
    EXPECT_NO_THROW(finish(teamApi->update(added.member.id, TeamController::editBody(added.member, person))));

    const auto remindersApi = container->read(remindersApiProvider);
    // Creating a reminder first also means the list read next should have an entry. The one
    // completed is whichever comes first, not necessarily this one.
    EXPECT_NO_THROW(finish(remindersApi->create(QStringLiteral("Regar las plantas"),
        QDateTime::currentDateTime().addDays(1), QStringLiteral("weekly"))));
    const auto reminders = finish(remindersApi->list());
    ASSERT_FALSE(reminders.empty());
    EXPECT_NO_THROW(finish(remindersApi->complete(reminders.front().id)));
    const auto notices = finish(container->read(notificationsApiProvider)->pending());
    // No call in this test creates a notice, so the service has to bring at least one of its own
    // for the snooze to have an id.
    ASSERT_FALSE(notices.empty());
    EXPECT_NO_THROW(finish(container->read(notificationsApiProvider)->snooze(notices.front().id)));
}

} // namespace
