/*
 * Feeds a NoticeWatcher from scripted answers and reads back what it raised. A test fills the
 * fields of Service, the handlers turn them into JSON as each request arrives, and the watcher's
 * results end up in the assistant's state. WatcherTest installs the handlers after the base set-up
 * and creates the watcher at its first use. A test usually changes the service, lets a check run,
 * calls settle() and then compares raised() or paths().
 */
#pragma once

#include "AssistantFixture.h"

#include "features/assistant/application/NoticeWatcher.h"

#include <QUrlQuery>

namespace kivo::test {

// A scripted service behind the loopback server: the answers follow the fields below at the moment
// each request arrives; `fail` answers a path with a fixed response instead.
struct Service
{
    std::vector<Json> tasks;
    std::vector<Json> meetings;
    qint64 unread = 0;
    std::vector<Json> notices;
    // Keyed by the path without its query. An entry stays in force for every request to that path
    // until the test erases it, and it wins over the lists.
    std::map<QByteArray, FakeResponse> fail;

    static Json task(const char *id, const char *title, const char *priority = "medium")
    {
        return Json { { "id", id }, { "title", title }, { "description", "" }, { "priority", priority },
            { "status", "pending" }, { "due_at", nullptr }, { "assignees", Json::array() }, { "can_edit", false },
            { "can_change_status", true } };
    }
    static Json meeting(const char *id, const char *title)
    {
        const Json person { { "id", "u-1" }, { "display_name", "Ana" } };
        return Json { { "id", id }, { "title", title }, { "description", "" },
            { "starts_at", "2026-03-02T10:00:00" }, { "ends_at", nullptr }, { "modality", "in_person" },
            { "location", "Obrador" }, { "status", "scheduled" }, { "reminder_minutes", 15 },
            { "organizer", person }, { "participants", Json::array() }, { "my_response", nullptr },
            { "can_edit", false } };
    }
    static Json notice(const char *id, const char *kind, const char *title, const char *body)
    {
        return Json { { "id", id }, { "kind", kind }, { "title", title }, { "body", body } };
    }

    // Starting from an explicit array makes an empty list encode as [] and not as null.
    static QByteArray list(const std::vector<Json> &items)
    {
        Json a = Json::array();
        for (const Json &j : items)
            a.push_back(j);
        return encodeJson(a);
    }

    // The handlers keep a pointer to this object and read it at each request, so it must stay in
    // place while the server answers. A change made between two checks shows in the next one.
    void install(FakeHttpServer &server)
    {
        server.on("GET", "/tasks", [this](const RecordedRequest &r) {
            if (auto f = fail.find("/tasks"); f != fail.end())
                return f->second;
            // The query is checked here and not in the route, so a wrong view fails the test but
            // still gets its answer. A path listed in fail returns earlier, without this check.
            EXPECT_EQ(r.target, "/tasks?view=mine");
            return FakeResponse::json(200, list(tasks));
        });
        server.on("GET", "/meetings", [this](const RecordedRequest &r) {
            if (auto f = fail.find("/meetings"); f != fail.end())
                return f->second;
            EXPECT_EQ(r.target, "/meetings?view=upcoming");
            return FakeResponse::json(200, list(meetings));
        });
        server.on("GET", "/messages/unread", [this](const RecordedRequest &) {
            if (auto f = fail.find("/messages/unread"); f != fail.end())
                return f->second;
            return FakeResponse::json(200, encodeJson(Json { { "unread", unread } }));
        });
        server.on("GET", "/notifications", [this](const RecordedRequest &) {
            if (auto f = fail.find("/notifications"); f != fail.end())
                return f->second;
            return FakeResponse::json(200, list(notices));
        });
    }
};

class WatcherTest : public AssistantTest
{
protected:
    void SetUp() override
    {
        AssistantTest::SetUp();
        service.install(server);
        // Ends the welcome first, so that the notices wait in the list the tests read.
        controller()->welcomeFinished(); // hidden: every notice queues
    }
    void TearDown() override
    {
        // The watcher's subscription ends before the base takes down what it was made from.
        watcherKeep.reset();
        AssistantTest::TearDown();
    }

    std::shared_ptr<NoticeWatcher> watcher()
    {
        // The first call subscribes and later ones reuse that subscription, so a test can script
        // the service before any watcher exists.
        if (!watcherKeep)
            watcherKeep.emplace(container->watch(noticeWatcherProvider, [](const auto &) { }));
        return container->read(noticeWatcherProvider);
    }
    // Runs the event loop until n passes have ended.
    void settle(int checks)
    {
        // The count is the total since the watcher began, not further passes: after settle(1),
        // settle(2) waits for one more. A timeout leaves only this method, and the test itself
        // goes on.
        ASSERT_TRUE(spinUntil([&] { return watcher()->checksCompleted() >= checks; }))
            << watcher()->checksCompleted() << " of " << checks;
        // A pass counted as ended may still have events queued; they are handled before the test
        // looks at the state.
        drainEvents();
    }
    // The paths requested, in order.
    QList<QByteArray> paths() const
    {
        QList<QByteArray> out;
        for (const auto &r : server.requests())
            out << r.path();
        return out;
    }
    // The notices raised so far, oldest first, as "event|title|message|serverId".
    QStringList raised()
    {
        QStringList out;
        const auto &n = state().notices;
        // The state keeps the newest notice first, so walking it backwards gives the order of
        // raising. A missing title or server id shows as "-", which keeps it apart from an empty
        // one.
        for (auto it = n.rbegin(); it != n.rend(); ++it)
            out << QStringLiteral("%1|%2|%3|%4")
                       .arg((*it)->event.name(), (*it)->title.value_or(QStringLiteral("-")), (*it)->message,
                           (*it)->serverId.value_or(QStringLiteral("-")));
        return out;
    }

    Service service;
    std::optional<Subscription> watcherKeep;
};

} // namespace kivo::test
