/*
 * Gives the meeting tests a window, a fake server with changeable answers, and helpers to open the
 * meetings screen and act on it. Builders make the JSON for meetings and members as the service
 * would send it, and the test class serves that JSON when a request arrives. Time is driven by a
 * scheduler the tests advance by hand, so the helpers alternate between draining events and moving
 * the clock. The base fixture supplies the container and the server, and must be set up before and
 * torn down after what is added here.
 */
#pragma once

#include "../teamwork/TeamworkFixture.h"

#include "core/async/Launch.h"
#include "core/json/Json.h"
#include "core/motion/MotionSettings.h"
#include "core/platform/LinkOpener.h"
#include "core/widgets/CrossFadeStack.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/SnackBar.h"
#include "core/widgets/SnackBarHost.h"
#include "features/auth/domain/Account.h"
#include "features/meetings/application/MeetingsController.h"
#include "features/meetings/presentation/MeetingListModel.h"
#include "features/meetings/presentation/MeetingListView.h"
#include "features/meetings/presentation/MeetingsScreen.h"

#include <QApplication>
#include <QScrollArea>
#include <QtTest/QTest>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kivo::test {

using Responses = std::vector<std::pair<std::string, Json>>; // participant id, response

// One meeting object as the service sends it; the clock stands at Monday 2 March 2026, 09:00.
inline Json meetingJson(const std::string &id, const std::string &title, const std::string &startsAt,
    bool canEdit = true, Json myResponse = nullptr, const std::string &status = "scheduled",
    const std::string &modality = "in_person", const std::string &location = "Obrador",
    Responses people = { { "u-bruno", "accepted" } }, Json endsAt = nullptr, int reminder = 15)
{
    // Only u-bruno gets a separate display name; for other participants the id doubles as the
    // name. The organizer is u-ana whatever canEdit says, so a test can show her meeting as a
    // participant would see it.
    Json participants = Json::array();
    for (const auto &[pid, response] : people)
        participants.push_back({ { "id", pid }, { "display_name", pid == "u-bruno" ? "Bruno Díaz" : pid },
            { "response", response } });
    return { { "id", id }, { "title", title }, { "description", "" }, { "starts_at", startsAt },
        { "ends_at", endsAt }, { "modality", modality }, { "location", location }, { "status", status },
        { "reminder_minutes", reminder },
        { "organizer", { { "id", "u-ana" }, { "display_name", "Ana Pérez" } } }, { "participants", participants },
        { "my_response", myResponse }, { "can_edit", canEdit } };
}

// A member with active set to false is sent as "disabled"; the form tests use one to check that
// such a person gets no chip.
inline Json memberJson(const std::string &id, const std::string &name, const std::string &role, bool active = true)
{
    return { { "id", id }, { "username", id }, { "email", nullptr }, { "display_name", name }, { "role", role },
        { "status", active ? "active" : "disabled" }, { "must_change_password", false }, { "locked", false } };
}

inline Account organizerAccount(bool schedule = true)
{
    Account a;
    a.id = QStringLiteral("u-ana");
    a.displayName = QStringLiteral("Ana Pérez");
    a.role = QStringLiteral("owner");
    // Without the permission the account is still an owner, so a test can tell the effect of the
    // permission from that of the role.
    if (schedule)
        a.permissions = { QStringLiteral("meetings.schedule") };
    return a;
}

// Answers at once with a fixed answer and records what it was given.
class RecordingOpener final : public LinkOpener
{
public:
    explicit RecordingOpener(bool answer) : m_answer(answer) { }
    QCoro::Task<bool> open(QString url) const override
    {
        // The link is recorded before the answer is given, so a refused link is recorded as well.
        opened->push_back(url);
        co_return m_answer;
    }
    // Held through a pointer because open() is const and could not add to a plain vector member.
    std::shared_ptr<std::vector<QString>> opened = std::make_shared<std::vector<QString>>();

private:
    bool m_answer;
};

// The team-work providers over the fake server, a window hosting the dialogs and snack bars, the
// meeting list, team and reminders the server answers with (changeable between requests).
class MeetingsTest : public TeamworkTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the container and the server used below must be
        // ready by then.
        TeamworkTest::SetUp();
        root = std::make_unique<QWidget>();
        container->attachTo(root.get());
        root->resize(1000, 760);
        root->show();
        QApplication::setActiveWindow(root.get());
        // The handler reads listAnswer at the time of the request, so setList() affects the next
        // GET without registering anything again. The reminders and the members work in the same
        // way.
        server.on("GET", "/meetings", [this](const RecordedRequest &) { return listAnswer; });
        server.on("POST", "/meetings*", FakeResponse::json(200, "{}"));
        server.on("PATCH", "/meetings/*", FakeResponse::json(200, "{}"));
        server.on("GET", "/meetings/summary",
            FakeResponse::json(200, R"({"upcoming":1,"today":0,"can_create":true})"));
        server.on("GET", "/reminders", [this](const RecordedRequest &) { return remindersAnswer; });
        server.on("POST", "/reminders/*", FakeResponse::json(200, "{}"));
        server.on("GET", "/team/members", [this](const RecordedRequest &) {
            return FakeResponse::json(200, encodeJson(members));
        });
        server.on("GET", "/team/settings",
            FakeResponse::json(200, R"({"managers_can_manage_employees":false,"can_manage":true})"));
    }
    void TearDown() override
    {
        // The snack bar host is looked up through the window, so it has to be cleared while the
        // window exists. The window then goes before the base tear-down, because the screen and
        // dialogs in it were built on the container.
        SnackBarHost::of(root.get())->clear();
        root.reset();
        TeamworkTest::TearDown();
    }
    std::vector<Override> overrides() override
    {
        // Adds to the base list so that the other fake providers stay in place. The opener is read
        // when this runs, so replacing the member later has no effect on a container already
        // built.
        auto list = TeamworkTest::overrides();
        list.push_back(overrideWithValue(linkOpenerProvider, std::shared_ptr<const LinkOpener>(opener)));
        return list;
    }

    void setList(const Json &meetings) { listAnswer = FakeResponse::json(200, encodeJson(meetings)); }
    void setReminders(const Json &reminders) { remindersAnswer = FakeResponse::json(200, encodeJson(reminders)); }

    MeetingsScreen *open(bool agenda = false, Account account = organizerAccount(), bool openCreate = false,
        MeetingView view = MeetingView::upcoming)
    {
        screen = new MeetingsScreen(*container, std::move(account), view, QStringLiteral("Próximas reuniones"),
            agenda, openCreate, root.get());
        screen->setGeometry(root->rect());
        screen->show();
        return screen;
    }
    QString shownKey() const
    {
        // The two layouts keep their state in different places: the agenda in the last direct
        // child of its state widget, the full screen in the current key of its body. An agenda
        // with no child yet gives an empty string.
        if (screen->isAgenda()) {
            const auto kids = screen->agendaState()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
            return kids.isEmpty() ? QString() : kids.last()->objectName();
        }
        return screen->body()->currentKey();
    }
    MeetingsScreen *openLoaded(bool agenda = false, Account account = organizerAccount())
    {
        open(agenda, std::move(account));
        // Either a filled or an empty list counts as loaded. A list that fails to load reaches
        // neither key, so the expectation fails and prints the key that was shown.
        EXPECT_TRUE(spinUntil([&] {
            return shownKey() == "meetings-data" || shownKey() == "meetings-empty";
        })) << shownKey().toStdString();
        settle();
        return screen;
    }
    void settle()
    {
        // Draining events outside an event loop does not run deferred deletions, so they are sent
        // explicitly. Otherwise widgets already discarded could still turn up in findChild() and
        // in the chip lists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        drainEvents();
        // Moves the test clock on by one second, so tests that measure how long a message stays
        // must not call this in between. The second drain handles what the timers set off.
        scheduler.advance(std::chrono::milliseconds(1000));
        drainEvents();
    }
    void waitQuiet(int total)
    {
        // The total counts from the start of the test, so callers take requestCount() beforehand
        // and add what they expect. The five rounds that follow give late replies and their
        // follow-up work time to finish.
        ASSERT_TRUE(server.waitForRequests(total)) << server.requestCount();
        for (int i = 0; i < 5; ++i) {
            QTest::qWait(0);
            settle();
        }
    }
    int gets(const QByteArray &path = "/meetings") const { return int(server.requestsTo("GET", path).size()); }
    std::vector<RecordedRequest> sent(const QByteArray &method) const
    {
        // Filters by method alone, across paths, and keeps the order in which the requests
        // arrived.
        std::vector<RecordedRequest> out;
        for (const auto &r : server.requests())
            if (r.method == method)
                out.push_back(r);
        return out;
    }
    // Clicks the card of a meeting row.
    void clickRow(const QString &key)
    {
        MeetingListView *list = screen->list();
        const int row = screen->model()->rowOf(key);
        ASSERT_GE(row, 0) << key.toStdString();
        // The rectangle is relative to the list's own viewport, so it stays right when the outer
        // agenda scroll area moves the list afterwards.
        QRect r = list->visualRect(screen->model()->index(row));
        if (screen->isAgenda())
            screen->agendaScroll()->ensureWidgetVisible(list, 0, 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        drainEvents();
    }
    template<typename T = QWidget>
    T *topDialog()
    {
        // Null means either that no dialog is open or that the top one is of another type; with
        // the default type it means that none is open.
        return qobject_cast<T *>(DialogHost::of(root.get())->topDialog());
    }
    void clickScrim()
    {
        auto *host = DialogHost::of(root.get());
        // The point (5, 5) is in the corner of the host, away from the dialog in a window of 1000
        // by 760. The click goes to whichever child lies there.
        QTest::mouseClick(host->childAt(5, 5), Qt::LeftButton, {}, QPoint(5, 5));
        drainEvents();
    }
    QString snackText() { return SnackBarHost::of(root.get())->currentMessage(); }

    ScopedMotionSettings motion { true };
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>(true);
    // An empty list by default, so openLoaded() ends on "meetings-empty" unless the test calls
    // setList() first.
    FakeResponse listAnswer = FakeResponse::json(200, "[]");
    FakeResponse remindersAnswer = FakeResponse::json(200, "[]");
    // With u-ana signed in and u-pablo disabled, a new meeting offers chips for u-bruno and
    // u-carla. Tests may replace the list freely, since GoogleTest builds a new fixture object for
    // each test.
    Json members = Json::array({ memberJson("u-ana", "Ana Pérez", "owner"),
        memberJson("u-bruno", "Bruno Díaz", "employee"), memberJson("u-carla", "Carla Méndez", "manager"),
        memberJson("u-pablo", "Pablo Ortega", "employee", false) });
    std::unique_ptr<QWidget> root;
    MeetingsScreen *screen = nullptr;
};

} // namespace kivo::test
